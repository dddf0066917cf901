/*
 * Wraps two TPDFSecurityHandler objects built with DirectAccessSecurity: FHandler reads the
 * existing file, and FOutput, created by SetupEncryption, encrypts what is written. The Is...
 * checks call free functions on FHandler's record, so they never change its key; SetPassword is
 * what puts a key in force. EncryptedOutput encrypts an object in place, takes its text, and
 * relies on TPlainAgain to bring the object back. SecurityInfo maps the file's state, strength and
 * permission bits to numeric answers.
 */
#include "engine/security/TDizazPDFCrypt.h"

#include "engine/base/SecureWipe.h"
#include "engine/security/PDFPasswordChecks.h"
#include "engine/security/PasswordText.h"
#include "engine/security/TPlainAgain.h"
#include "engine/syntax/TPDFObject.h"

namespace zenta {

TDizazPDFCrypt::TDizazPDFCrypt(const TPDFEncryption& Encryption, std::string FileID) {
  FHandler.SetEncryption(Encryption, std::move(FileID));
}

TDizazPDFEncrypted TDizazPDFCrypt::Encrypted() const {
  // peUnknownEncryption breaks out to the final return, so it, and any value outside the three
  // cases, gives spUnknownEncryption.
  switch (FHandler.Encrypted()) {
    case TPDFEncrypted::peDecrypted:
      return TDizazPDFEncrypted::spDecrypted;
    case TPDFEncrypted::peEncrypted:
      return TDizazPDFEncrypted::spEncrypted;
    case TPDFEncrypted::peUnknownEncryption:
      break;
  }
  return TDizazPDFEncrypted::spUnknownEncryption;
}

bool TDizazPDFCrypt::IsUserPassword(const std::string& Password) const {
  // Without /Encrypt, only the empty password counts.
  if (FHandler.Encrypted() == TPDFEncrypted::peDecrypted) return Password.empty();
  return zenta::CheckUserPassword(FHandler.Encryption(), FHandler.FileID(), Password).Passed;
}

bool TDizazPDFCrypt::IsOwnerPassword(const std::string& Password) const {
  if (FHandler.Encrypted() == TPDFEncrypted::peDecrypted) return Password.empty();
  return zenta::CheckOwnerPassword(FHandler.Encryption(), FHandler.FileID(), Password).Passed;
}

bool TDizazPDFCrypt::CheckPassword(const std::string& Password) const {
  return IsUserPassword(Password) || IsOwnerPassword(Password);
}

bool TDizazPDFCrypt::CheckPasswordText(const WideString& Password, std::string& Accepted) const {
  bool passed = false;
  // The loop does not break after a match, so every candidate is wiped, including those after the
  // accepted one. The accepted form is moved into Accepted before its wipe, so its bytes survive
  // there.
  for (std::string& candidate : PasswordCandidates(Password, FHandler.Encryption().Algorithm)) {
    if (!passed && CheckPassword(candidate)) {
      Accepted = std::move(candidate);
      passed = true;
    }
    SecureWipeString(candidate);
  }
  return passed;
}

void TDizazPDFCrypt::SetPassword(const std::string& Password) { FHandler.TryPassword(Password); }

void TDizazPDFCrypt::DecryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const {
  FHandler.DecryptObject(Obj, ObjNum, GenNum);
}

bool TDizazPDFCrypt::SetupEncryption(const std::string& Owner, const std::string& User,
                                     TPDFEncryptionStrength Strength, TPDFPermissions Perm,
                                     TPDFExtraPermissions ExtraPerm, std::string FileID,
                                     int32_t DictionaryObjNum) {
  // The handler is built locally and moved into FOutput only after Encrypt succeeds, so a rejected
  // strength leaves any earlier output handler in place.
  auto output = std::make_unique<TPDFSecurityHandler>(DirectAccessSecurity);
  output->SetFileID(std::move(FileID));
  if (!output->Encrypt(Owner, User, Strength, Perm, ExtraPerm)) return false;
  output->SetDictionaryObjNum(DictionaryObjNum);
  FOutput = std::move(output);
  return true;
}

void TDizazPDFCrypt::EncryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const {
  OutputHandler().EncryptObject(Obj, ObjNum, GenNum);
}

std::string TDizazPDFCrypt::EncryptedOutput(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const {
  const TPDFSecurityHandler& output = OutputHandler();
  // When the output handler has no key in force, the object is written as it stands, unencrypted.
  if (!output.CanDecrypt()) return Obj.Output();
  output.EncryptObject(Obj, ObjNum, GenNum);
  // The guard is named so that it lives past the Output call below. The returned text is therefore
  // the encrypted form, and Obj is restored only when the function returns.
  const TPlainAgain plainAgain(output, Obj, ObjNum, GenNum);
  return Obj.Output();
}

int32_t TDizazPDFCrypt::SecurityInfo(int32_t Item) const {
  switch (Encrypted()) {
    case TDizazPDFEncrypted::spDecrypted:
      // For example, item 5 gives 6 and item 10 gives 11.
      return Item == 0 ? 0 : Item == 1 || Item == 2 ? 2 : Item == 3 ? 4 : Item >= 4 && Item <= 9 ? 6 : 11;
    case TDizazPDFEncrypted::spUnknownEncryption:
      return 9;
    case TDizazPDFEncrypted::spEncrypted:
      break;
  }
  using enum TPDFEncryptionStrength;
  const uint32_t p = FHandler.PermKey();
  const TPDFEncryptionStrength strength = FHandler.Strength();
  const int32_t length = FHandler.Encryption().Length;
  // 40-bit and 128-bit keys are not variable; a 56-bit key is.
  const bool variableLength = length > 40 && length < 128;
  const std::string& stored = FHandler.StoredPassword();
  const bool hasStored = !stored.empty();
  // substr(1) drops the first character, the "!" that Commit adds in this variant.
  const std::string password = hasStored ? stored.substr(1) : std::string();
  // A set bit answers 6 (allowed) and a clear bit answers 5.
  const auto allowed = [&](uint32_t Bit) { return (p & Bit) != 0 ? 6 : 5; };
  const auto extraAllowed = [&](uint32_t Bit) {
    // Extra bits count only for 128-bit RC4 and AES-128; for 40-bit and AES-256 files they always
    // read as denied.
    return (strength == es128Bit || strength == esAES128Bit) && (p & Bit) != 0 ? 6 : 5;
  };
  switch (Item) {
    case 0:
      return 1;
    case 1:
      return IsUserPassword("") ? 2 : 3;
    case 2:
      return IsOwnerPassword("") || (hasStored && IsOwnerPassword(password)) ? 2 : 3;
    case 3:
      if ((p & 4) == 0) return 5;
      // With bit 4 set, a 40-bit file or bit 2048 gives 4. An es128Bit file with bit 4 set and bit
      // 2048 clear gives 10.
      return strength == esStd || (p & 2048) != 0 ? 4 : 10;
    case 4:
      return allowed(8);
    case 5:
      return allowed(16);
    case 6:
      return allowed(32);
    case 7:
      return extraAllowed(256);
    case 8:
      return extraAllowed(512);
    case 9:
      return extraAllowed(1024);
    case 10: {
      // This is checked before the strength, so a 56-bit RC4 file answers 14 whatever strength it
      // reports.
      if (variableLength) return 14;
      switch (strength) {
        case esStd:
          return 7;
        case es128Bit:
          return 8;
        case esAES128Bit:
          return 12;
        case esAES256Bit:
          return 13;
        default:
          return 11;
      }
    }
    case 11:
      // The answers are the reverse of items 1 and 2: a passing check gives 3 here.
      return IsUserPassword(password) ? 3 : 2;
    case 12:
      return IsOwnerPassword(password) ? 3 : 2;
    case 13:
      // The length is in bits, so a 56-bit key answers 56.
      return variableLength ? length : 0;
    default:
      return 11;
  }
}

}  // namespace zenta
