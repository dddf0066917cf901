/*
 * Makes a plain copy of a protected PDF for the joins, or explains why it cannot. DecryptToFolder
 * asks the library how File is protected and decrypts only a protected file into Folder. The
 * library's last error code then sets the outcome, and DecryptProblemText turns that outcome into
 * the user's message.
 */
#include "app/core/DecryptedCopy.h"

#include <filesystem>

#include "app/core/OutputNaming.h"
#include "app/core/UnreadableFile.h"
#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"

namespace folivane {

DecryptResult DecryptToFolder(TPDFLibrary& Library, const std::string& File, const std::string& Password,
                              const std::string& Folder) {
  DecryptResult result;
  switch (TPDFLibrary::FileProtection(zenta::WideFromFileName(File))) {
    case TFileProtection::Plain:
      result.outcome = DecryptOutcome::Plain;
      return result;
    case TFileProtection::Unreadable:
    case TFileProtection::Unknown:
      // Unreadable and Unknown both return the default outcome, Unreadable.
      return result;
    case TFileProtection::Protected:
      break;
  }
  // The copy keeps the source's file name, numbered if that name is taken: "a.pdf" becomes
  // "a_1.pdf".
  const std::string copy = MakeUniqueFileName(Folder + "/" + std::filesystem::path(File).filename().string());
  // Success needs both a return of 1 and a zero error code; any error other than the three mapped
  // below leaves the outcome Unreadable.
  if (Library.DecryptFile(zenta::WideFromFileName(File), zenta::WideFromFileName(copy),
                          zenta::WideFromUtf8(Password)) == 1 &&
      Library.LastErrorCode() == 0) {
    result.outcome = DecryptOutcome::Decrypted;
    result.copy = copy;
  } else if (Library.LastErrorCode() == EngineCode::zecWrongPassword) {
    result.outcome = DecryptOutcome::WrongPassword;
  } else if (Library.LastErrorCode() == EngineCode::zecOutputNotWritten ||
             Library.LastErrorCode() == EngineCode::zecOutputNotReplaceable) {
    result.outcome = DecryptOutcome::CopyNotWritten;
  }
  return result;
}

std::string DecryptProblemText(DecryptOutcome Outcome, const std::string& File) {
  if (Outcome == DecryptOutcome::CopyNotWritten)
    return "The plain copy of \"" + File + "\" that the run works on cannot be written.";
  return UnreadableFileText(File,
                            Outcome == DecryptOutcome::WrongPassword ? EngineCode::zecWrongPassword : 0);
}

}  // namespace folivane
