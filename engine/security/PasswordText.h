#pragma once
// How a password typed as text becomes the bytes the standard security handler works with: one
// rule for protecting a file and for opening one.
//
// RC4 and AES-128 (revisions 2 to 4) take the text in PDFDocEncoding, as the PDF standard says and
// other readers do. Windows-1252, which this program used before, gives other bytes for the 27
// characters at its 0x80-0x9F (the euro sign, dashes, curly quotes...), so opening tries those
// bytes as well and files protected then still open. AES-256 (revisions 5 and 6) takes UTF-8.
#include <string>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/security/TPDFEncryption.h"

namespace zenta {

// The bytes new protection of Strength stores for Password; false, with Bytes empty, when a
// character has no byte there (it would be lost).
bool NewPasswordBytes(const WideString& Password, TPDFEncryptionStrength Strength, std::string& Bytes);

// The byte forms of Password to try on a file protected with Algorithm, in order, each once: the
// standard's form first, then the Windows-1252 bytes. A form that cannot hold every character is
// left out, so a password is never taken for one that differs from it.
std::vector<std::string> PasswordCandidates(const WideString& Password, TPDFEncryptionAlgorithm Algorithm);

}  // namespace zenta
