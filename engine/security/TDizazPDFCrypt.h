#pragma once
// The direct-access copier's security handler: the standard security handler in its direct-access
// variant (the stored password marked with "!", a failing password keeps the key in force), the
// security questions of SecurityInfo, and the encryption of an object for the number it is
// written under.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/WideText.h"
#include "engine/security/TDizazPDFEncrypted.h"
#include "engine/security/TPDFSecurityHandler.h"

namespace zenta {

class TPDFObject;

class TDizazPDFCrypt {
 public:
  // The record of the file's /Encrypt and the first string of its /ID as the file holds them (an
  // /ID made later for a rewrite changes no key).
  TDizazPDFCrypt(const TPDFEncryption& Encryption, std::string FileID);

  TDizazPDFEncrypted Encrypted() const;
  const TPDFSecurityHandler& Handler() const { return FHandler; }

  // The checks change nothing that is in force.
  bool IsUserPassword(const std::string& Password) const;
  bool IsOwnerPassword(const std::string& Password) const;
  // The user check, else the owner check.
  bool CheckPassword(const std::string& Password) const;
  // The byte form of a password typed as text that passes, of those PasswordCandidates tries.
  // False when none passes.
  bool CheckPasswordText(const WideString& Password, std::string& Accepted) const;
  // A passing password is stored ("!" and the password) and its key put in force; a failing one
  // empties the stored password and leaves the key as it was.
  void SetPassword(const std::string& Password);
  const std::string& StoredPassword() const { return FHandler.StoredPassword(); }
  bool CanDecrypt() const { return FHandler.CanDecrypt(); }

  // New encryption for a rewrite: keys for the passwords (an empty owner password takes the user
  // password's place) made for FileID, the first /ID string the rewrite carries, and the object
  // DictionaryObjNum that will hold the new /Encrypt dictionary. Objects read from the file still
  // decrypt with its own keys; EncryptObject and EncryptedOutput use the new ones. False, changing
  // nothing, for a strength the engine does not write (es48Bit, esVariable).
  bool SetupEncryption(const std::string& Owner, const std::string& User, TPDFEncryptionStrength Strength,
                       TPDFPermissions Perm, TPDFExtraPermissions ExtraPerm, std::string FileID,
                       int32_t DictionaryObjNum);
  // The handler objects are encrypted with: the new one after SetupEncryption, else the file's.
  const TPDFSecurityHandler& OutputHandler() const { return FOutput != nullptr ? *FOutput : FHandler; }

  // Every string and stream datum of Obj, the body of object ObjNum GenNum, with that object's
  // key (nothing before a password passed, nothing for the /Encrypt dictionary's object).
  void DecryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const;
  void EncryptObject(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const;
  // The PDF text of Obj encrypted for ObjNum GenNum; Obj itself ends as it was.
  std::string EncryptedOutput(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) const;

  // The numeric answer to one security question:
  //   without /Encrypt: item 0 gives 0, 1 and 2 give 2, 3 gives 4, 4 to 9 give 6, others 11;
  //   an /Encrypt that was not accepted: 9 for every item;
  //   an accepted one: 0 encrypted (1); 1 user password (2 when the empty one passes, else 3);
  //   2 owner password (2 when the empty one or the stored one passes the owner check, else 3);
  //   3 print (5 denied, 4 allowed at full quality or 40-bit, 10 low quality only); 4 change,
  //   5 copy, 6 annotate (6 allowed, 5 denied); 7 fill forms, 8 copy for accessibility,
  //   9 assemble (6 allowed for 128-bit RC4 and AES-128 files, else 5); 10 strength (7 40-bit,
  //   8 128-bit RC4, 12 AES-128, 13 AES-256, 11 other RC4, and 14 for a key of 41 to 127 bits);
  //   11 the stored password is a user password (3) or not (2); 12 the same for the owner;
  //   13 the key length in bits when 41 to 127, else 0; others 11.
  // The stored password counts whole; no answer changes a key.
  int32_t SecurityInfo(int32_t Item) const;

 private:
  TPDFSecurityHandler FHandler{DirectAccessSecurity};
  std::unique_ptr<TPDFSecurityHandler> FOutput;
};

}  // namespace zenta
