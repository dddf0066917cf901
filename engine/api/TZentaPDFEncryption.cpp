// Encryption of the selected document.
#include "engine/api/TZentaPDF.h"
#include "engine/base/AnsiCodePage.h"
#include "engine/document/TPDFDocument.h"
#include "engine/security/TPDFEncryption.h"

namespace zenta {
namespace {

constexpr int32_t kAES256 = 3;

// The password's bytes as the strength takes them: Windows-1252 for RC4 and AES-128 (false when a
// character has no byte there: it would be lost), UTF-8 for AES-256.
bool PasswordBytes(const WideString& Password, int32_t Strength, std::string& Bytes) {
  if (Strength == kAES256) {
    Bytes = Utf8FromWide(Password);
    return true;
  }
  Bytes = AnsiFromWide(Password);
  return WideFromAnsi(Bytes) == Password;
}

}  // namespace

bool TZentaPDF::StrengthTakesPassword(const WideString& Password, int32_t Strength) {
  std::string bytes;
  return PasswordBytes(Password, Strength, bytes);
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
  if (((bits & 0xFF) ^ 0xCD) != ((bits >> 16) & 0xFF)) {
    FLastErrorCode = zecEncryptPermissions;
    return 0;
  }
  std::string owner, user;
  if (!PasswordBytes(Owner, Strength, owner) || !PasswordBytes(User, Strength, user)) {
    FLastErrorCode = zecEncryptRefused;
    return 0;
  }
  TPDFPermissions permissions;
  TPDFExtraPermissions extra;
  for (int bit = 0; bit < 4; ++bit) {
    if ((bits & (1u << bit)) != 0) permissions.Include(static_cast<TPDFPermission>(bit));
    if ((bits & (16u << bit)) != 0) extra.Include(static_cast<TPDFExtraPermission>(bit));
  }
  if (Strength == 2) document.SetMinimumVersion("1.6");
  if (Strength == kAES256) document.SetMinimumVersion("1.7");
  if (!document.Encrypt(owner, user, static_cast<TPDFEncryptionStrength>(Strength), permissions, extra)) {
    FLastErrorCode = zecEncryptRefused;
    return 0;
  }
  return 1;
}

}  // namespace zenta
