#pragma once
// The one rule by which the file-to-file jobs open a protected input with the password given.
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/WideText.h"

namespace zenta {

class TDizazPDFInfo;

// A file without /Encrypt passes whatever the password. A protected one passes when Password (in
// one of the byte forms PasswordCandidates gives) passes the user or the owner check:
// the password is then handed over, so that the reader decrypts every object from then on.
// Otherwise the code of the refusal: zecWrongPassword, or zecNotEncrypted for an /Encrypt
// dictionary the standard security handler does not read.
TZentaPDFErrorCode OpenProtectedInput(TDizazPDFInfo& Info, const WideString& Password);

}  // namespace zenta
