/*
 * Holds the state of the standard security handler: the encryption record and first /ID string,
 * the permission word, the passwords that passed, the key from the latest check (FEncryptionKey)
 * and the key committed for objects (FIndObjEncKey). To open a file, SetEncryption comes first and
 * then TryPassword or TryPasswordText, which try the user check before the owner check and then
 * Commit. To protect one, Encrypt builds a new record and keys through ComputeKeys. Object
 * encryption and decryption happen only while CanDecrypt holds, and FVariant decides whether a
 * failed password drops the committed key and whether the stored password is marked.
 */
#include "engine/security/TPDFSecurityHandler.h"

#include "engine/base/SecureWipe.h"
#include "engine/security/AES256SecurityKeys.h"
#include "engine/security/PDFEncryptionDictionary.h"
#include "engine/security/PDFObjectCipher.h"
#include "engine/security/PDFPasswordChecks.h"
#include "engine/security/PDFPermissions.h"
#include "engine/security/PasswordText.h"
#include "engine/security/RC4SecurityKeys.h"

namespace zenta {

TPDFSecurityHandler::~TPDFSecurityHandler() {
  for (std::string* secret :
       {&FStoredPassword, &FOwnerPassword, &FUserPassword, &FEncryptionKey, &FIndObjEncKey})
    SecureWipeString(*secret);
}

void TPDFSecurityHandler::ExtractEncryption(const TPDFDictionary& Trailer) {
  SetEncryption(ReadTrailerEncryption(Trailer), ReadFileID(Trailer));
}

void TPDFSecurityHandler::SetEncryption(const TPDFEncryption& Encryption, std::string FileID) {
  FEncryption = Encryption;
  FFileID = std::move(FileID);
  FStrength = StrengthOf(FEncryption);
  // P is decoded only when an /Encrypt entry exists; otherwise the permissions keep their previous
  // values.
  if (FEncryption.DictionaryPresent) SetPermKey(FEncryption.P);
  FIsUserPassword = false;
  FIsOwnerPassword = false;
  FKeyCommitted = false;
  SecureWipeString(FStoredPassword);
  SecureWipeString(FEncryptionKey);
  SecureWipeString(FIndObjEncKey);
}

TPDFEncrypted TPDFSecurityHandler::Encrypted() const {
  if (!FEncryption.DictionaryPresent) return TPDFEncrypted::peDecrypted;
  return FEncryption.V != 0 ? TPDFEncrypted::peEncrypted : TPDFEncrypted::peUnknownEncryption;
}

void TPDFSecurityHandler::BuildPermKey() {
  FPermKey = zenta::BuildPermKey(FPermissions, FExtraPermissions, FStrength);
  FMalformedPermKey = false;
}

void TPDFSecurityHandler::SetPermKey(uint32_t P) {
  const TPDFPermissionWord word = DecodePermKey(P);
  FPermKey = word.PermKey;
  FMalformedPermKey = word.Malformed;
  FPermissions = word.Permissions;
  FExtraPermissions = word.ExtraPermissions;
}

void TPDFSecurityHandler::SetPermissions(TPDFPermissions Permissions, TPDFExtraPermissions ExtraPermissions) {
  FPermissions = Permissions;
  FExtraPermissions = ExtraPermissions;
}

bool TPDFSecurityHandler::CheckUserPassword(const std::string& Password) {
  if (Encrypted() == TPDFEncrypted::peDecrypted) return Password.empty();
  FStrength = StrengthOf(FEncryption);
  TPDFPasswordCheck check = zenta::CheckUserPassword(FEncryption, FFileID, Password);
  if (!check.Passed) return false;
  // Only the check key changes here. The key used for objects changes only in Commit, so a check
  // on its own makes nothing newly decryptable.
  FEncryptionKey = check.FileKey;  // the check wipes its copy
  FUserPassword = Password;
  // When the check supplies a permission word, it replaces P in the record.
  if (check.HasPermsP) FEncryption.P = check.PermsP;
  return true;
}

bool TPDFSecurityHandler::CheckOwnerPassword(const std::string& Password) {
  if (Encrypted() == TPDFEncrypted::peDecrypted) return Password.empty();
  FStrength = StrengthOf(FEncryption);
  TPDFPasswordCheck check = zenta::CheckOwnerPassword(FEncryption, FFileID, Password);
  if (!check.Passed) return false;
  FEncryptionKey = check.FileKey;  // the check wipes its copy
  FOwnerPassword = Password;
  // For RC4 and AES-128, the owner check also yields the user password; for AES-256, FUserPassword
  // stays as it was.
  if (FEncryption.Algorithm != TPDFEncryptionAlgorithm::eaAES256) FUserPassword = check.UserPassword;
  if (check.HasPermsP) FEncryption.P = check.PermsP;
  return true;
}

bool TPDFSecurityHandler::TryPassword(const std::string& Password) {
  FIsUserPassword = false;
  FIsOwnerPassword = false;
  // The user check comes first, so a password that passes both counts as the user password.
  if (CheckUserPassword(Password)) {
    FIsUserPassword = true;
  } else if (CheckOwnerPassword(Password)) {
    FIsOwnerPassword = true;
  } else {
    // Both flags are already cleared at this point; whether the committed key survives depends on
    // FVariant.
    ForgetPassword();
    return false;
  }
  Commit(Password);
  return true;
}

bool TPDFSecurityHandler::TryPasswordText(const WideString& Password) {
  // Candidates are tried in order, and the first one that passes is committed; later forms are not
  // tried.
  std::vector<std::string> candidates = PasswordCandidates(Password, FEncryption.Algorithm);
  bool passed = false;
  for (const std::string& candidate : candidates)
    if (TryPassword(candidate)) {
      passed = true;
      break;
    }
  // Every candidate is wiped, whether it was tried or not.
  for (std::string& candidate : candidates) SecureWipeString(candidate);
  // A password no form holds is still tried, and fails as a wrong one does.
  if (candidates.empty()) {
    FIsUserPassword = false;
    FIsOwnerPassword = false;
    ForgetPassword();
  }
  return passed;
}

void TPDFSecurityHandler::ForgetPassword() {
  SecureWipeString(FStoredPassword);
  // In a variant that keeps the key, FKeyCommitted and FIndObjEncKey stay, so objects still
  // decrypt after a wrong password; only the stored password is cleared.
  if (FVariant.FailedPasswordKeepsKey) return;
  FKeyCommitted = false;
  SecureWipeString(FIndObjEncKey);
}

void TPDFSecurityHandler::Commit(const std::string& Password) {
  // With marking, "abc" is stored as "!abc".
  FStoredPassword = FVariant.MarkStoredPassword ? "!" + Password : Password;
  FIndObjEncKey = FEncryptionKey;
  FKeyCommitted = true;
}

bool TPDFSecurityHandler::Encrypt(const std::string& Owner, const std::string& User,
                                  TPDFEncryptionStrength Strength, TPDFPermissions Perm,
                                  TPDFExtraPermissions ExtraPerm) {
  using enum TPDFEncryptionStrength;
  // These strengths are refused before any field changes.
  if (Strength == es48Bit || Strength == esVariable) return false;
  FOwnerPassword = Owner;
  FUserPassword = User;
  FStrength = Strength;
  FPermissions = Perm;
  FExtraPermissions = ExtraPerm;
  BuildPermKey();
  ComputeKeys();
  // A handler that made its own keys counts as opened with the owner password. The key is
  // committed at once, so EncryptObject works without calling TryPassword.
  FIsOwnerPassword = true;
  FIsUserPassword = false;
  FIndObjEncKey = FEncryptionKey;
  FKeyCommitted = true;
  return true;
}

void TPDFSecurityHandler::ComputeKeys() {
  using enum TPDFEncryptionStrength;
  // A fresh record replaces the one read, so EncryptMetadata keeps its default of true and
  // DictionaryObjNum its default of 0.
  TPDFEncryption record;
  record.DictionaryPresent = true;
  record.Extracted = true;
  record.P = FPermKey;
  if (FStrength == esAES256Bit) {
    TAES256Values values;
    ComputeAES256Keys(FOwnerPassword, FUserPassword, FPermKey, values);
    record.V = 5;
    record.R = 5;
    record.Length = 256;
    record.Algorithm = TPDFEncryptionAlgorithm::eaAES256;
    record.O = values.O;
    record.U = values.U;
    record.OE = values.OE;
    record.UE = values.UE;
    record.Perms = values.Perms;
    FEncryptionKey = values.FileKey;
  } else {
    // esStd gives V 1, R 2 and 40 bits; es128Bit gives V 2, R 3 and 128 bits; esAES128Bit gives V
    // 4, R 4 and 128 bits with AES.
    record.V = FStrength == esStd ? 1 : FStrength == es128Bit ? 2 : 4;
    record.R = FStrength == esStd ? 2 : FStrength == es128Bit ? 3 : 4;
    record.Length = FStrength == esStd ? 40 : 128;
    if (FStrength == esAES128Bit) record.Algorithm = TPDFEncryptionAlgorithm::eaAES128;
    TRC4KeyInputs inputs;
    inputs.R = record.R;
    inputs.KeyLength = FileKeyLength(FStrength, record.Length);
    inputs.P = FPermKey;
    inputs.ID0 = FFileID;
    // /O is computed first because the file key takes it as input, and /U is then made from that
    // key.
    record.O = ComputeRC4OwnerValue(FOwnerPassword, FUserPassword, inputs);
    FEncryptionKey = ComputeRC4FileKey(FUserPassword, record.O, inputs);
    record.U = ComputeRC4UserValue(FEncryptionKey, inputs);
  }
  FEncryption = record;
}

TPDFDictionary* TPDFSecurityHandler::NewEncryptionDictionary(TPDFStructure& Structure) const {
  TPDFNewEncryption values;
  values.Strength = FStrength;
  values.O = FEncryption.O;
  values.U = FEncryption.U;
  values.OE = FEncryption.OE;
  values.UE = FEncryption.UE;
  values.Perms = FEncryption.Perms;
  values.P = FPermKey;
  return zenta::NewEncryptionDictionary(Structure, values);
}

bool TPDFSecurityHandler::CanDecrypt() const {
  // All three must hold: an accepted record, a committed key, and a key that is not empty.
  return Encrypted() == TPDFEncrypted::peEncrypted && FKeyCommitted && !FIndObjEncKey.empty();
}

std::string TPDFSecurityHandler::GetObjectKey(int32_t ObjNum, int32_t GenNum) const {
  if (!CanDecrypt()) return {};
  return zenta::GetObjectKey(FEncryption, FIndObjEncKey, ObjNum, GenNum);
}

void TPDFSecurityHandler::EncryptObjectData(const std::string& Key, TPDFObject& Obj) const {
  if (CanDecrypt()) zenta::EncryptObjectData(FEncryption, Key, Obj);
}

void TPDFSecurityHandler::DecryptObjectData(const std::string& Key, TPDFObject& Obj) const {
  if (CanDecrypt()) zenta::DecryptObjectData(FEncryption, Key, Obj);
}

void TPDFSecurityHandler::EncryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const {
  if (!CanDecrypt()) return;
  // The object key is derived from the committed key and wiped after use.
  std::string key = zenta::GetObjectKey(FEncryption, FIndObjEncKey, ObjNum, GenNum, true);
  EncryptObjectData(key, Obj);
  SecureWipeString(key);
}

void TPDFSecurityHandler::DecryptWritten(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const {
  if (!CanDecrypt()) return;
  // This uses the same key derivation as EncryptObject, so it reverses EncryptObject for the same
  // object and generation numbers.
  std::string key = zenta::GetObjectKey(FEncryption, FIndObjEncKey, ObjNum, GenNum, true);
  DecryptObjectData(key, Obj);
  SecureWipeString(key);
}

void TPDFSecurityHandler::DecryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const {
  // When CanDecrypt fails, the key is empty and DecryptObjectData does nothing.
  std::string key = GetObjectKey(ObjNum, GenNum);
  DecryptObjectData(key, Obj);
  SecureWipeString(key);
}

}  // namespace zenta
