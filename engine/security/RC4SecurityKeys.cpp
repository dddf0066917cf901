/*
 * Implements the revision 2 to 4 key algorithms on top of an MD5 helper and RC4Crypt. Passwords
 * are padded to 32 bytes; the owner key comes from a padded owner password, and the file key from
 * the padded user password, /O, /P, the first /ID string and the metadata flag.
 * ComputeRC4OwnerValue and ComputeRC4UserValue produce the stored values when a file is protected,
 * while ComputeRC4FileKey and RecoverRC4UserPassword serve when one is opened. From revision 3 on,
 * all of them repeat MD5 or RC4 with the shared round counts, and intermediate secrets are wiped
 * once they have been used.
 */
#include "engine/security/RC4SecurityKeys.h"

#include <algorithm>

#include "engine/base/SecureWipe.h"
#include "engine/crypto/MD5Digest.h"
#include "engine/crypto/RC4Cipher.h"

namespace zenta {

namespace {

// The length of every padded password and of the part of /O that takes part in the key.
constexpr size_t kPasswordSize = 32;
constexpr unsigned char kPadding[kPasswordSize] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr int kExtraRounds = 50;
constexpr int kRC4Rounds = 19;

// The table holds zero bytes and has no terminator, so the view is given its length explicitly.
std::string_view PaddingBytes() { return {reinterpret_cast<const char*>(kPadding), kPasswordSize}; }

std::string MD5(std::string_view Data) {
  TMD5Digest digest;
  MD5OfString(std::string(Data), digest);
  std::string bytes = MD5DigestToString(digest);
  // The digest struct can hold key material, so it is cleared before it goes out of scope.
  SecureWipeObject(digest);
  return bytes;
}

// Every byte is XORed with the round number. Round 0 leaves the key unchanged, and
// RecoverRC4UserPassword relies on that in its last pass.
std::string XorKey(const std::string& Key, int Round) {
  std::string key = Key;
  for (char& c : key) c = static_cast<char>(static_cast<unsigned char>(c) ^ Round);
  return key;
}

// A requested length of 0 becomes 5 and one of 32 becomes 16, so a resize never stretches a
// 16-byte digest.
size_t KeyLength(const TRC4KeyInputs& Inputs) { return std::clamp<size_t>(Inputs.KeyLength, 5, 16); }

// The RC4 key that the owner password (or in its absence the user password) gives.
std::string OwnerKey(std::string_view OwnerPassword, const TRC4KeyInputs& Inputs) {
  std::string padded = PadPassword(OwnerPassword);
  std::string digest = MD5(padded);
  SecureWipeString(padded);
  // Here the whole 16-byte digest is rehashed in each round and is cut to the key length only
  // afterwards.
  if (Inputs.R >= 3)
    for (int i = 0; i < kExtraRounds; ++i) digest = MD5(digest);
  digest.resize(KeyLength(Inputs));
  return digest;
}

}  // namespace

// For example, a 5-byte password keeps its 5 bytes and gets the first 27 padding bytes, while a
// 40-byte one is cut to 32 and gets none.
std::string PadPassword(std::string_view Password) {
  std::string padded(Password.substr(0, kPasswordSize));
  padded.append(PaddingBytes().substr(0, kPasswordSize - padded.size()));
  return padded;
}

// The scan runs from the front, so the first match removes the longest tail. An empty tail is
// never tested, so a value without a padding tail comes back whole. Five password bytes followed
// by the first 27 padding bytes give back the 5 bytes.
std::string UnpadPassword(std::string_view Padded) {
  for (size_t start = 0; start < Padded.size(); ++start)
    if (PaddingBytes().starts_with(Padded.substr(start))) return std::string(Padded.substr(0, start));
  return std::string(Padded);
}

std::string ComputeRC4FileKey(std::string_view UserPassword, std::string_view O,
                              const TRC4KeyInputs& Inputs) {
  const size_t n = KeyLength(Inputs);
  std::string input = PadPassword(UserPassword);
  input.append(O.substr(0, kPasswordSize));
  // /P goes in as 4 bytes, low byte first; 0xFFFFF0C0 adds C0 F0 FF FF.
  for (int shift = 0; shift < 32; shift += 8) input.push_back(static_cast<char>((Inputs.P >> shift) & 0xFF));
  input.append(Inputs.ID0);
  // The four 0xFF bytes are added only when metadata stays unencrypted.
  if (!Inputs.EncryptMetadata) input.append(4, '\xFF');
  std::string digest = MD5(input);
  SecureWipeString(input);
  if (Inputs.R >= 3)
    for (int i = 0; i < kExtraRounds; ++i) digest = MD5(std::string_view(digest).substr(0, n));
  digest.resize(n);
  return digest;
}

std::string ComputeRC4OwnerValue(std::string_view OwnerPassword, std::string_view UserPassword,
                                 const TRC4KeyInputs& Inputs) {
  std::string key = OwnerKey(OwnerPassword.empty() ? UserPassword : OwnerPassword, Inputs);
  std::string value = RC4Crypt(key, PadPassword(UserPassword));
  if (Inputs.R >= 3)
    for (int i = 1; i <= kRC4Rounds; ++i) value = RC4Crypt(XorKey(key, i), value);
  SecureWipeString(key);
  return value;
}

std::string ComputeRC4UserValue(const std::string& FileKey, const TRC4KeyInputs& Inputs) {
  // Revision 2 gives the 32 padding bytes encrypted with the file key.
  if (Inputs.R < 3) return RC4Crypt(FileKey, std::string(PaddingBytes()));
  std::string seed(PaddingBytes());
  seed.append(Inputs.ID0);
  // From revision 3 on, the value is the MD5 of the padding plus the first /ID string (16 bytes),
  // put through RC4 and then the 19 XORed rounds.
  std::string value = RC4Crypt(FileKey, MD5(seed));
  for (int i = 1; i <= kRC4Rounds; ++i) value = RC4Crypt(XorKey(FileKey, i), value);
  value.append(16, '\0');
  return value;
}

std::string RecoverRC4UserPassword(std::string_view OwnerPassword, std::string_view O,
                                   const TRC4KeyInputs& Inputs) {
  std::string key = OwnerKey(OwnerPassword, Inputs);
  std::string value(O.substr(0, kPasswordSize));
  if (Inputs.R < 3) {
    value = RC4Crypt(key, value);
  } else {
    // Undoes ComputeRC4OwnerValue by running its rounds backwards, from 19 down to 0. RC4 decrypts
    // by encrypting again, and round 0 uses the plain key, as the first encryption did.
    for (int i = kRC4Rounds; i >= 0; --i) value = RC4Crypt(XorKey(key, i), value);
  }
  SecureWipeString(key);
  return value;
}

}  // namespace zenta
