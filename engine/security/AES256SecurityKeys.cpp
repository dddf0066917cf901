/*
 * Implements the AES-256 password hashes and key values of the standard security handler.
 * ComputeAES256Keys draws a file key and salts from the random source, hashes each password with
 * the revision 5 hash, wraps the file key under each password's key as UE and OE, and seals the
 * permission word as Perms; ReadPermsBlock reverses that last step. Revision6Hash repeats AES-CBC
 * encryption and a SHA-2 digest chosen by BigEndianMod until its stopping rule holds. Intermediate
 * strings holding passwords or keys are wiped after use.
 */
#include "engine/security/AES256SecurityKeys.h"

#include "engine/base/RandomSource.h"
#include "engine/base/SecureWipe.h"
#include "engine/crypto/AESCipher.h"
#include "engine/crypto/SHA2Digests.h"

namespace zenta {

namespace {

constexpr size_t kSaltSize = 8;
constexpr size_t kHashSize = 32;
constexpr size_t kBlock = 16;
const std::string kZeroIV(kBlock, '\0');

std::string Concat(std::initializer_list<std::string_view> Parts) {
  std::string all;
  for (std::string_view part : Parts) all.append(part);
  return all;
}

std::string SHA256(std::string_view Data) {
  std::string digest;
  SHA256OfBuffer(Data, digest);
  return digest;
}

uint32_t BigEndianWord(std::string_view Bytes, size_t Offset) {
  uint32_t word = 0;
  // Reads four bytes at Offset as one big-endian word; the caller must keep Offset + 4 within
  // Bytes.
  for (size_t i = 0; i < 4; ++i) word = word << 8 | static_cast<unsigned char>(Bytes[Offset + i]);
  return word;
}

// The AES-256-CBC encryption of Data (whole blocks) with a zero IV.
std::string EncryptBlocks(const std::string& Key, const std::string& Data) {
  std::string result;
  AESEncryptWithIV(Key, kZeroIV, Data, result);
  return result;
}

}  // namespace

std::string_view CutAES256Password(std::string_view Password) {
  return Password.substr(0, kAES256PasswordLimit);
}

void DivMod64(uint32_t Value, uint32_t Divisor, uint32_t& Remainder) {
  if (Divisor == 0) {
    Remainder = 0;
    return;
  }
  // Remainder is first reduced below Divisor so the shifted value fits in 64 bits; for example
  // Remainder 1, Value 0, Divisor 3 gives 2^32 mod 3 = 1.
  const uint64_t dividend = (static_cast<uint64_t>(Remainder % Divisor) << 32) | Value;
  Remainder = static_cast<uint32_t>(dividend % Divisor);
}

uint32_t BigEndianMod(const uint32_t (&Value)[4], uint32_t Divisor) {
  uint32_t remainder = 0;
  // Folds in the words from the most significant one on, as in long division, so the result equals
  // the whole 128-bit value modulo Divisor.
  for (uint32_t word : Value) DivMod64(word, Divisor, remainder);
  return remainder;
}

std::string Revision6Hash(std::string_view Password, std::string_view Input, std::string_view Extra) {
  const std::string_view password = CutAES256Password(Password);
  std::string k = SHA256(Input);
  std::string k1, e;
  for (int round = 0;; ++round) {
    // Each round encrypts password, current k and Extra repeated 64 times, so the data is always
    // whole AES blocks when each piece's total is a multiple of 16 bytes.
    std::string block = Concat({password, k, Extra});
    k1.clear();
    k1.reserve(block.size() * 64);
    for (int i = 0; i < 64; ++i) k1.append(block);
    SecureWipeString(block);
    // The first 16 bytes of k are the key and the next 16 the IV; every digest k takes is 32, 48
    // or 64 bytes, so both slices exist.
    AESCBCEncrypt(k.substr(0, kBlock), k.substr(kBlock, kBlock), k1, e);
    SecureWipeString(k1);
    const uint32_t words[4] = {BigEndianWord(e, 0), BigEndianWord(e, 4), BigEndianWord(e, 8),
                               BigEndianWord(e, 12)};
    // The first 16 bytes of e, read as a 128-bit number modulo 3, pick SHA-256, SHA-384 or SHA-512
    // for the next k.
    switch (BigEndianMod(words, 3)) {
      case 0:
        SHA256OfBuffer(e, k);
        break;
      case 1:
        SHA384OfBuffer(e, k);
        break;
      default:
        SHA512OfBuffer(e, k);
        break;
    }
    const int last = static_cast<unsigned char>(e.back());
    SecureWipeString(e);
    // At least 64 rounds run; from then on it stops once e's last byte is at most round - 31, for
    // example at most 32 at round 63 and at most 33 at round 64.
    if (round >= 63 && last <= round - 31) break;
  }
  // A 48- or 64-byte SHA-384 or SHA-512 result is cut to its first 32 bytes.
  k.resize(kHashSize);
  return k;
}

std::string AES256PasswordHash(int32_t R, std::string_view Password, std::string_view Salt,
                               std::string_view Extra) {
  const std::string_view password = CutAES256Password(Password);
  std::string input = Concat({password, Salt, Extra});
  // Revisions below 6 take one SHA-256 of password, salt and Extra; revision 6 and up pass that
  // input to the iterated hash along with Extra again.
  std::string hash = R >= 6 ? Revision6Hash(password, input, Extra) : SHA256(input);
  SecureWipeString(input);
  return hash;
}

TAES256Values::~TAES256Values() {
  for (std::string* value : {&FileKey, &U, &O, &UE, &OE, &Perms}) SecureWipeString(*value);
}

void ComputeAES256Keys(std::string_view OwnerPassword, std::string_view UserPassword, uint32_t P,
                       TAES256Values& Values) {
  const std::string_view user = CutAES256Password(UserPassword);
  const std::string_view owner = CutAES256Password(OwnerPassword.empty() ? UserPassword : OwnerPassword);
  Values.FileKey = RandomByteString(kHashSize);

  const std::string userSalts = RandomByteString(2 * kSaltSize);
  const std::string_view userValidation = std::string_view(userSalts).substr(0, kSaltSize);
  const std::string_view userKeySalt = std::string_view(userSalts).substr(kSaltSize);
  // U is the 32-byte validation hash followed by both salts: 32 + 16 = 48 bytes.
  Values.U = Concat({AES256PasswordHash(5, user, userValidation, {}), userSalts});
  std::string userKey = AES256PasswordHash(5, user, userKeySalt, {});
  Values.UE = EncryptBlocks(userKey, Values.FileKey);
  SecureWipeString(userKey);

  const std::string ownerSalts = RandomByteString(2 * kSaltSize);
  const std::string_view ownerValidation = std::string_view(ownerSalts).substr(0, kSaltSize);
  const std::string_view ownerKeySalt = std::string_view(ownerSalts).substr(kSaltSize);
  // The owner hashes take the 48-byte U as Extra, so U must be computed before O and OE.
  Values.O = Concat({AES256PasswordHash(5, owner, ownerValidation, Values.U), ownerSalts});
  std::string ownerKey = AES256PasswordHash(5, owner, ownerKeySalt, Values.U);
  Values.OE = EncryptBlocks(ownerKey, Values.FileKey);
  SecureWipeString(ownerKey);

  std::string block;
  // The block is P in little-endian order, four 0xFF bytes, "Tadb" and four random bytes: 16 bytes
  // in all, one AES block.
  for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<char>((P >> shift) & 0xFF));
  block.append(4, '\xFF');
  block.append("Tadb");
  block.append(RandomByteString(4));
  Values.Perms = EncryptBlocks(Values.FileKey, block);
  SecureWipeString(block);
}

bool ReadPermsBlock(const std::string& FileKey, const std::string& Perms, uint32_t& P) {
  if (Perms.size() != kBlock) return false;
  std::string block;
  AESDecryptWithIV(FileKey, kZeroIV, Perms, block);
  // Only the three bytes from offset 9 are checked; the byte at offset 8 and the rest are not.
  const bool valid = block.size() == kBlock && block.compare(9, 3, "adb") == 0;
  if (valid) {
    P = 0;
    // Rebuilds P from bytes 3 down to 0, undoing the little-endian order in which
    // ComputeAES256Keys wrote it.
    for (int i = 3; i >= 0; --i) P = P << 8 | static_cast<unsigned char>(block[static_cast<size_t>(i)]);
  }
  SecureWipeString(block);
  return valid;
}

}  // namespace zenta
