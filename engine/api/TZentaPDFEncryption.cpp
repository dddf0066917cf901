// Encryption of the selected document.
#include "engine/api/TZentaPDF.h"
#include "engine/base/SecureWipe.h"
#include "engine/document/TPDFDocument.h"
#include "engine/security/PasswordText.h"
#include "engine/security/TPDFEncryption.h"

namespace zenta {

// Only the yes or no leaves this method; the converted bytes are wiped first.
bool TZentaPDF::StrengthTakesPassword(const WideString& Password, int32_t Strength) {
  if (Strength < 0 || Strength > 3) return false;
  std::string bytes;
  const bool takes = NewPasswordBytes(Password, static_cast<TPDFEncryptionStrength>(Strength), bytes);
  SecureWipeString(bytes);
  return takes;
}

int32_t TZentaPDF::EncryptionStatus() { return static_cast<int32_t>(SelDoc().GetEncrypted()); }

int32_t TZentaPDF::Encrypt(const WideString& Owner, const WideString& User, int32_t Strength,
                           int32_t Permissions) {
  FLastErrorCode = zecNone;
  TPDFDocument& document = SelDoc();
  if (document.PDFAMode() == 1 || document.PDFAMode() == 2) {
    FLastErrorCode = zecPDFAMode;
    return 0;
  }
  if (EncryptionStatus() != 0) {
    FLastErrorCode = zecAlreadyEncrypted;
    return 0;
  }
  if (Strength < 0 || Strength > 3) {
    FLastErrorCode = zecEncryptStrength;
    return 0;
  }
  const auto bits = static_cast<uint32_t>(Permissions);
  // The third byte of Permissions must equal the low byte XOR 0xCD. Example: a low byte of 0x0F
  // needs 0xC2 in bits 16 to 23.
  if (((bits & 0xFF) ^ 0xCD) != ((bits >> 16) & 0xFF)) {
    FLastErrorCode = zecEncryptPermissions;
    return 0;
  }
  std::string owner, user;
  const auto strength = static_cast<TPDFEncryptionStrength>(Strength);
  if (!NewPasswordBytes(Owner, strength, owner) || !NewPasswordBytes(User, strength, user)) {
    FLastErrorCode = zecEncryptRefused;
    return 0;
  }
  TPDFPermissions permissions;
  TPDFExtraPermissions extra;
  // Bits 0 to 3 choose permissions and bits 4 to 7 extra permissions, each taken by the same
  // index.
  for (int bit = 0; bit < 4; ++bit) {
    if ((bits & (1u << bit)) != 0) permissions.Include(static_cast<TPDFPermission>(bit));
    if ((bits & (16u << bit)) != 0) extra.Include(static_cast<TPDFExtraPermission>(bit));
  }
  // Strength 2 raises the minimum version to 1.6, and AES-256 raises it to 1.7.
  if (Strength == 2) document.SetMinimumVersion("1.6");
  if (strength == TPDFEncryptionStrength::esAES256Bit) document.SetMinimumVersion("1.7");
  // The owner and user bytes reach the document only after both passwords converted and the
  // permissions passed their check.
  if (!document.Encrypt(owner, user, strength, permissions, extra)) {
    FLastErrorCode = zecEncryptRefused;
    return 0;
  }
  return 1;
}

}  // namespace zenta
