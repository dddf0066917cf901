#pragma once
// A plain copy of a protected PDF file, for the file-level joins and splits, which take plain
// files only.
#include <string>

namespace folivane {

class TPDFLibrary;

enum class DecryptOutcome {
  Plain,           // the file is not protected: use it as it is
  Decrypted,       // the plain copy is in the folder given
  WrongPassword,   // neither the password nor the empty one opens it
  Unreadable,      // not a PDF file the engine reads
  CopyNotWritten,  // the password opened it, but the copy cannot be written into the folder
};

struct DecryptResult {
  DecryptOutcome outcome = DecryptOutcome::Unreadable;
  std::string copy;  // for Decrypted
};

// Asks File's cross-reference index whether it is protected (no document is loaded); a protected
// file is opened with Password (the empty one when it is empty) and written without its
// protection into Folder, under its own name made unique there.
DecryptResult DecryptToFolder(TPDFLibrary& Library, const std::string& File, const std::string& Password,
                              const std::string& Folder);

// Why File has no plain copy, for the user: the cause of an outcome other than Plain and Decrypted.
std::string DecryptProblemText(DecryptOutcome Outcome, const std::string& File);

}  // namespace folivane
