/*
 * Admits an input under a password: an unencrypted one passes, an unknown handler is refused, and
 * an encrypted one must pass the password check.
 */
#include "engine/api/ProtectedInput.h"

#include <string>

#include "engine/base/SecureWipe.h"
#include "engine/direct/TDizazPDFInfo.h"

namespace zenta {

TZentaPDFErrorCode OpenProtectedInput(TDizazPDFInfo& Info, const WideString& Password) {
  switch (Info.Encrypted()) {
    case TDizazPDFEncrypted::spDecrypted:
      return zecNone;
    case TDizazPDFEncrypted::spUnknownEncryption:
      return zecNotEncrypted;
    case TDizazPDFEncrypted::spEncrypted:
      break;
  }
  std::string accepted;
  if (!Info.CheckPasswordText(Password, accepted)) return zecWrongPassword;
  Info.SetPassword(accepted);
  // Wiped once handed to Info, so the accepted bytes do not linger in this local copy.
  SecureWipeString(accepted);
  return zecNone;
}

}  // namespace zenta
