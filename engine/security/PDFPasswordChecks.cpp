/*
 * Checks a user or owner password against a TPDFEncryption record and returns what a pass found:
 * the file key and, by revision, the recovered user password or the /Perms permission word. Both
 * public checks first reject unaccepted records, then split by algorithm. AES-256 compares
 * AES256PasswordHash results with /U or /O and unwraps /UE or /OE. Every other algorithm goes
 * through the RC4 key derivation. The RC4 owner check recovers the padded user password from /O
 * and reruns the user check with it. Intermediate keys and padded passwords are wiped once used,
 * and the destructor wipes what a check kept.
 */
#include "engine/security/PDFPasswordChecks.h"

#include "engine/base/SecureWipe.h"
#include "engine/crypto/AESCipher.h"
#include "engine/security/AES256SecurityKeys.h"
#include "engine/security/RC4SecurityKeys.h"

namespace zenta {

namespace {

constexpr size_t kRC4ValueSize = 32;
// A 48-byte value is a 32-byte hash, then 8 bytes for checking the password, then 8 for deriving
// the intermediate key, as the substr offsets below use.
constexpr size_t kAES256ValueSize = 48;
constexpr size_t kAES256KeySize = 32;

// ReadEncryptionDictionary sets V and R together, only for an accepted dictionary.
bool Accepted(const TPDFEncryption& Encryption) { return Encryption.V != 0 && Encryption.R != 0; }

TRC4KeyInputs RC4Inputs(const TPDFEncryption& Encryption, std::string_view ID0) {
  TRC4KeyInputs inputs;
  inputs.R = Encryption.R;
  // Example: /R 3 /Length 128 is es128Bit and 16 bytes, while /R 3 /Length 40 is esStd and 5
  // bytes.
  inputs.KeyLength = FileKeyLength(StrengthOf(Encryption), Encryption.Length);
  inputs.P = Encryption.P;
  inputs.ID0 = ID0;
  inputs.EncryptMetadata = Encryption.EncryptMetadata;
  return inputs;
}

// Revision 2 compares the whole /U; later revisions only its first 16 bytes.
TPDFPasswordCheck CheckRC4UserPassword(const TPDFEncryption& Encryption, std::string_view ID0,
                                       std::string_view Password) {
  TPDFPasswordCheck check;
  if (Encryption.U.size() < kRC4ValueSize || Encryption.O.size() < kRC4ValueSize) return check;
  const TRC4KeyInputs inputs = RC4Inputs(Encryption, ID0);
  std::string key = ComputeRC4FileKey(Password, Encryption.O, inputs);
  const std::string value = ComputeRC4UserValue(key, inputs);
  const size_t compared = Encryption.R < 3 ? kRC4ValueSize : 16;
  check.Passed = value.compare(0, compared, Encryption.U, 0, compared) == 0;
  if (check.Passed) check.FileKey = key;  // copied: a moved-from short string keeps its bytes
  SecureWipeString(key);
  return check;
}

void ReadPerms(const TPDFEncryption& Encryption, TPDFPasswordCheck& Check) {
  Check.HasPermsP = ReadPermsBlock(Check.FileKey, Encryption.Perms, Check.PermsP);
}

// The file key that Encrypted (/UE or /OE) holds under the intermediate key; false when it cannot
// hold one.
bool UnwrapFileKey(const std::string& IntermediateKey, const std::string& Encrypted, std::string& FileKey) {
  if (Encrypted.size() != kAES256KeySize) return false;
  // The IV is 16 zero bytes; a result of any size other than 32 counts as failure.
  AESDecryptWithIV(IntermediateKey, std::string(16, '\0'), Encrypted, FileKey);
  return FileKey.size() == kAES256KeySize;
}

TPDFPasswordCheck CheckAES256UserPassword(const TPDFEncryption& Encryption, std::string_view Password) {
  TPDFPasswordCheck check;
  if (Encryption.U.size() < kAES256ValueSize) return check;
  const std::string_view u(Encryption.U);
  // Only when the first 32 bytes of /U equal the hash over bytes 32 to 39 is the key derived, from
  // bytes 40 to 47.
  const std::string hash = AES256PasswordHash(Encryption.R, Password, u.substr(32, 8), {});
  if (u.substr(0, 32) != hash) return check;
  std::string intermediate = AES256PasswordHash(Encryption.R, Password, u.substr(40, 8), {});
  check.Passed = UnwrapFileKey(intermediate, Encryption.UE, check.FileKey);
  SecureWipeString(intermediate);
  if (check.Passed) ReadPerms(Encryption, check);
  return check;
}

TPDFPasswordCheck CheckAES256OwnerPassword(const TPDFEncryption& Encryption, std::string_view Password) {
  TPDFPasswordCheck check;
  if (Encryption.U.size() < kAES256ValueSize || Encryption.O.size() < kAES256ValueSize) return check;
  const std::string_view o(Encryption.O);
  // The owner hashes also take /U, cut to its first 48 bytes.
  const std::string_view u = std::string_view(Encryption.U).substr(0, kAES256ValueSize);
  const std::string hash = AES256PasswordHash(Encryption.R, Password, o.substr(32, 8), u);
  if (o.substr(0, 32) != hash) return check;
  std::string intermediate = AES256PasswordHash(Encryption.R, Password, o.substr(40, 8), u);
  check.Passed = UnwrapFileKey(intermediate, Encryption.OE, check.FileKey);
  SecureWipeString(intermediate);
  if (check.Passed) ReadPerms(Encryption, check);
  return check;
}

}  // namespace

TPDFEncryptionStrength StrengthOf(const TPDFEncryption& Encryption) {
  using enum TPDFEncryptionStrength;
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256) return esAES256Bit;
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES128) return esAES128Bit;
  if (Encryption.R == 2 || Encryption.Length == 40) return esStd;
  // Example: /R 3 /Length 64 is esVariable; /Length 0 or 256 falls to es128Bit, since only 41 to
  // 127 count as variable.
  if (Encryption.Length <= 40 || Encryption.Length >= 128) return es128Bit;
  return esVariable;
}

size_t FileKeyLength(TPDFEncryptionStrength Strength, int32_t Length) {
  using enum TPDFEncryptionStrength;
  switch (Strength) {
    case es128Bit:
    case esAES128Bit:
      return 16;
    case esAES256Bit:
      return 32;
    case esVariable:
      // Integer division truncates: 64 gives 8 bytes, and 60 gives 7.
      return Length > 40 && Length < 128 ? static_cast<size_t>(Length / 8) : 16;
    default:
      return 5;
  }
}

// No copy constructor is declared, so each check's key and password live in one object and are
// wiped here.
TPDFPasswordCheck::~TPDFPasswordCheck() {
  SecureWipeString(FileKey);
  SecureWipeString(UserPassword);
}

TPDFPasswordCheck CheckUserPassword(const TPDFEncryption& Encryption, std::string_view ID0,
                                    std::string_view Password) {
  // A default check: Passed false, empty key.
  if (!Accepted(Encryption)) return {};
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256)
    return CheckAES256UserPassword(Encryption, Password);
  return CheckRC4UserPassword(Encryption, ID0, Password);
}

TPDFPasswordCheck CheckOwnerPassword(const TPDFEncryption& Encryption, std::string_view ID0,
                                     std::string_view Password) {
  if (!Accepted(Encryption)) return {};
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256)
    return CheckAES256OwnerPassword(Encryption, Password);
  // Tested here as well because /O is used to recover the password before the user check looks at
  // any length.
  if (Encryption.O.size() < kRC4ValueSize) return {};
  // The padded bytes go to the user check unchanged; only the kept copy has its padding removed.
  std::string padded = RecoverRC4UserPassword(Password, Encryption.O, RC4Inputs(Encryption, ID0));
  TPDFPasswordCheck check = CheckRC4UserPassword(Encryption, ID0, padded);
  if (check.Passed) check.UserPassword = UnpadPassword(padded);
  SecureWipeString(padded);
  return check;
}

}  // namespace zenta
