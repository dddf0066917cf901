#pragma once
// The standard security handler of one file: its /Encrypt record, the file key that a password
// check or new encryption gave, the permissions, and the per-object ciphers. The document and the
// direct-access copier each hold one; everything they share lives here, and the few points where
// they differ are the flags of TPDFSecurityVariant.
//
// Passwords are byte strings; TryPasswordText tries the byte forms of text typed by a user that
// PasswordCandidates gives.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/WideText.h"
#include "engine/security/TPDFEncryption.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

struct TPDFSecurityVariant {
  // How a passing password is kept (StoredPassword): as given, or after a "!" so that an accepted
  // empty password ("!") differs from none accepted ("").
  bool MarkStoredPassword = false;
  // What a failing password does after one passed: forget the file key, so that nothing decrypts
  // until a right one is tried again; or keep it in force.
  bool FailedPasswordKeepsKey = false;
};
inline constexpr TPDFSecurityVariant DocumentSecurity{.MarkStoredPassword = false,
                                                      .FailedPasswordKeepsKey = false};
inline constexpr TPDFSecurityVariant DirectAccessSecurity{.MarkStoredPassword = true,
                                                          .FailedPasswordKeepsKey = true};

class TPDFSecurityHandler {
 public:
  explicit TPDFSecurityHandler(TPDFSecurityVariant Variant = DocumentSecurity) : FVariant(Variant) {}
  ~TPDFSecurityHandler();
  TPDFSecurityHandler(const TPDFSecurityHandler&) = delete;
  TPDFSecurityHandler& operator=(const TPDFSecurityHandler&) = delete;

  const TPDFSecurityVariant& Variant() const { return FVariant; }

  // Reading. Each forgets any password that passed before.
  // The record of Trailer's /Encrypt (a reference resolved through the arena) and its first /ID
  // string; an encrypted file without /ID checks with an empty one.
  void ExtractEncryption(const TPDFDictionary& Trailer);
  // The same from values found elsewhere; SetPermKey follows from the record's /P whenever a
  // dictionary was present.
  void SetEncryption(const TPDFEncryption& Encryption, std::string FileID);

  const TPDFEncryption& Encryption() const { return FEncryption; }
  const std::string& FileID() const { return FFileID; }
  // The first /ID string new encryption is made for.
  void SetFileID(std::string FileID) { FFileID = std::move(FileID); }
  TPDFEncrypted Encrypted() const;
  // The key length in bits (0 without an accepted dictionary).
  int32_t EncryptionStrength() const { return FEncryption.Length; }
  TPDFEncryptionStrength Strength() const { return FStrength; }

  // Permissions.
  void BuildPermKey();
  void SetPermKey(uint32_t P);
  uint32_t PermKey() const { return FPermKey; }
  bool MalformedPermKey() const { return FMalformedPermKey; }
  TPDFPermissions Permissions() const { return FPermissions; }
  TPDFExtraPermissions ExtraPermissions() const { return FExtraPermissions; }
  void SetPermissions(TPDFPermissions Permissions, TPDFExtraPermissions ExtraPermissions);

  // Password checks. A file without /Encrypt passes exactly the empty password. A passing check
  // sets EncryptionKey (and, for the owner check of revisions 2 to 4, UserPassword); neither
  // commits the password.
  bool CheckUserPassword(const std::string& Password);
  bool CheckOwnerPassword(const std::string& Password);
  // The user check, then the owner check; commits the result (which check passed, the stored
  // password, the key objects are converted with). False for a wrong password.
  bool TryPassword(const std::string& Password);
  bool TryPasswordText(const WideString& Password);
  bool IsUserPassword() const { return FIsUserPassword; }
  bool IsOwnerPassword() const { return FIsOwnerPassword; }
  const std::string& StoredPassword() const { return FStoredPassword; }
  const std::string& UserPassword() const { return FUserPassword; }
  const std::string& EncryptionKey() const { return FEncryptionKey; }
  const std::string& IndObjEncKey() const { return FIndObjEncKey; }

  // New encryption: new keys for the passwords (an empty owner password takes the user
  // password's place) and the record the new dictionary stands for. The passwords count as the
  // owner's. False, changing nothing, for a strength the engine does not write (es48Bit,
  // esVariable).
  bool Encrypt(const std::string& Owner, const std::string& User, TPDFEncryptionStrength Strength,
               TPDFPermissions Perm, TPDFExtraPermissions ExtraPerm);
  // The keys and the record of new encryption from the passwords, the permission word, the
  // strength (esStd, es128Bit, esAES128Bit or esAES256Bit) and the file's first /ID string: /O,
  // /U and the file key, for AES-256 a new random file key and the values of revision 5.
  void ComputeKeys();
  // The /Encrypt dictionary of the encryption in force, made in Structure (direct; the caller
  // makes it an indirect object and tells its number through SetDictionaryObjNum).
  TPDFDictionary* NewEncryptionDictionary(TPDFStructure& Structure) const;
  void SetDictionaryObjNum(int32_t ObjNum) { FEncryption.DictionaryObjNum = ObjNum; }

  // Objects. Nothing is converted before a password has passed (or Encrypt has run).
  bool CanDecrypt() const;
  // Empty (convert nothing) without a committed key and for the /Encrypt dictionary's object.
  std::string GetObjectKey(int32_t ObjNum, int32_t GenNum) const;
  void EncryptObjectData(const std::string& Key, TPDFObject& Obj) const;
  void DecryptObjectData(const std::string& Key, TPDFObject& Obj) const;
  // The two steps in one. Decrypting, Obj is the body of object ObjNum GenNum of the file read
  // (its /Encrypt dictionary stays as it is). Encrypting, Obj is written as object ObjNum GenNum
  // of a new file, which numbers its objects afresh: every number is encrypted (the writer
  // leaves the /Encrypt dictionary out itself), and DecryptWritten brings such an object back.
  void EncryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const;
  void DecryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const;
  void DecryptWritten(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const;

 private:
  void ForgetPassword();
  void Commit(const std::string& Password);

  TPDFSecurityVariant FVariant;
  TPDFEncryption FEncryption;
  std::string FFileID;
  TPDFEncryptionStrength FStrength = TPDFEncryptionStrength::esStd;

  uint32_t FPermKey = 0;
  bool FMalformedPermKey = false;
  TPDFPermissions FPermissions;
  TPDFExtraPermissions FExtraPermissions;

  bool FIsUserPassword = false;
  bool FIsOwnerPassword = false;
  bool FKeyCommitted = false;
  std::string FStoredPassword;
  std::string FOwnerPassword;
  std::string FUserPassword;
  std::string FEncryptionKey;
  std::string FIndObjEncKey;
};

}  // namespace zenta
