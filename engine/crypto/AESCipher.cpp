/*
 * Wraps nettle's AES in CBC mode for byte strings. TAESCBCCipher builds one key schedule, its size
 * chosen by the key's length and its direction fixed at construction, and Run dispatches on both
 * to nettle's CBC routines. The unpadded free functions go through CBCCrypt, which checks the
 * lengths and copies the IV into a scratch chain. AESEncryptString and AESDecryptString carry the
 * IV as the string's first 16 bytes and add or check PKCS #5 padding.
 */
#include "engine/crypto/AESCipher.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/base/RandomSource.h"
#include "engine/base/SecureWipe.h"

namespace zenta {
namespace {

constexpr size_t kBlockSize = AES_BLOCK_SIZE;

using TDirection = TAESCBCCipher::TDirection;

// nettle's CBC decryption loop calls the block cipher through a generic pointer; this adapts the
// typed AES routines without casting function pointers.
template <typename TContext, void (*Crypt)(const TContext*, size_t, uint8_t*, const uint8_t*)>
void BlockFunction(const void* Context, size_t Length, uint8_t* Dst, const uint8_t* Src) {
  Crypt(static_cast<const TContext*>(Context), Length, Dst, Src);
}

// The CBC transform of Data, or an empty string when the input cannot be processed (empty
// data, a key that is not 16/24/32 bytes, an IV under 16 bytes, a partial last block).
std::string CBCCrypt(TDirection Direction, std::string_view Key, std::string_view IV, std::string_view Data) {
  // All checks come before the key schedule is built: 20 bytes of data (20 % 16 = 4) or a 15-byte
  // IV return empty at once, while an IV longer than 16 bytes is accepted and only its first 16
  // are used.
  if (Data.empty() || Data.size() % kBlockSize != 0 || IV.size() < kBlockSize) return {};
  const TAESCBCCipher cipher(Key, Direction);
  if (!cipher.Usable()) return {};
  // The chain is a private copy of the IV because Run overwrites it with the last cipher block; it
  // is wiped when the function returns.
  uint8_t chain[kBlockSize];
  TScopedWipe wipeChain(chain);
  std::memcpy(chain, IV.data(), kBlockSize);
  std::string out(Data.size(), '\0');
  cipher.Run(chain, Data.size(), reinterpret_cast<uint8_t*>(out.data()),
             reinterpret_cast<const uint8_t*>(Data.data()));
  return out;
}

// Four words, each below 0x7FFFFFFF, stored little-endian in drawing order.
void NewIV(uint8_t (&IV)[kBlockSize]) {
  for (size_t word = 0; word < 4; ++word) {
    const uint32_t value = RandomPublicBelow(0x7FFFFFFF);
    // Byte 0 of each word goes first, so a value of 0x01020304 is stored as 04 03 02 01.
    for (size_t byte = 0; byte < 4; ++byte) IV[4 * word + byte] = static_cast<uint8_t>(value >> (8 * byte));
  }
}

}  // namespace

// An unsupported key length returns before FKeySize is set, so it stays 0, Usable() is false and
// Run does nothing.
TAESCBCCipher::TAESCBCCipher(std::string_view Key, TDirection Direction) : FDirection(Direction) {
  const auto* key = reinterpret_cast<const uint8_t*>(Key.data());
  const bool encrypt = Direction == TDirection::Encrypt;
  switch (Key.size()) {
    case AES128_KEY_SIZE:
      encrypt ? aes128_set_encrypt_key(&FSchedule.AES128, key)
              : aes128_set_decrypt_key(&FSchedule.AES128, key);
      break;
    case AES192_KEY_SIZE:
      encrypt ? aes192_set_encrypt_key(&FSchedule.AES192, key)
              : aes192_set_decrypt_key(&FSchedule.AES192, key);
      break;
    case AES256_KEY_SIZE:
      encrypt ? aes256_set_encrypt_key(&FSchedule.AES256, key)
              : aes256_set_decrypt_key(&FSchedule.AES256, key);
      break;
    default:
      return;
  }
  FKeySize = Key.size();
}

TAESCBCCipher::~TAESCBCCipher() { SecureWipeObject(FSchedule); }

void TAESCBCCipher::Run(uint8_t* Chain, size_t Length, uint8_t* Dst, const uint8_t* Src) const {
  if (FDirection == TDirection::Encrypt) {
    switch (FKeySize) {
      case AES128_KEY_SIZE:
        return cbc_aes128_encrypt(&FSchedule.AES128, Chain, Length, Dst, Src);
      case AES192_KEY_SIZE:
        return cbc_aes192_encrypt(&FSchedule.AES192, Chain, Length, Dst, Src);
      case AES256_KEY_SIZE:
        return cbc_aes256_encrypt(&FSchedule.AES256, Chain, Length, Dst, Src);
    }
    return;
  }
  switch (FKeySize) {
    case AES128_KEY_SIZE:
      // Decryption goes through nettle's generic cbc_decrypt, which calls the block routine
      // through BlockFunction with the matching schedule as its context.
      return cbc_decrypt(&FSchedule.AES128, &BlockFunction<aes128_ctx, aes128_decrypt>, kBlockSize, Chain,
                         Length, Dst, Src);
    case AES192_KEY_SIZE:
      return cbc_decrypt(&FSchedule.AES192, &BlockFunction<aes192_ctx, aes192_decrypt>, kBlockSize, Chain,
                         Length, Dst, Src);
    case AES256_KEY_SIZE:
      return cbc_decrypt(&FSchedule.AES256, &BlockFunction<aes256_ctx, aes256_decrypt>, kBlockSize, Chain,
                         Length, Dst, Src);
  }
}

void TAESCBCCipher::EncryptString(std::string_view Data, std::string& Result) const {
  if (!Usable() || FDirection != TDirection::Encrypt) {
    Result.clear();
    return;
  }
  // IV, data and padding in one buffer, encrypted in place: no plain copy is left behind.
  const size_t padCount = kBlockSize - Data.size() % kBlockSize;
  // Filling the whole buffer with the pad value puts the padding in place before the data are
  // copied over the middle.
  std::string out(kBlockSize + Data.size() + padCount, static_cast<char>(padCount));
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  uint8_t iv[kBlockSize];
  NewIV(iv);
  // Run advances the local iv as its chain, so the IV is copied to the front first; encryption
  // then runs in place over the bytes after it.
  std::memcpy(bytes, iv, kBlockSize);
  if (!Data.empty()) std::memcpy(bytes + kBlockSize, Data.data(), Data.size());
  Run(iv, Data.size() + padCount, bytes + kBlockSize, bytes + kBlockSize);
  Result = std::move(out);
}

// Every routine computes into a local first, so Result may be the same object as an argument.

void AESEncryptWithIV(const std::string& Key, const std::string& IV, const std::string& Data,
                      std::string& Result) {
  Result = CBCCrypt(TDirection::Encrypt, Key, IV, Data);
}

void AESCBCEncrypt(const std::string& Key, const std::string& IV, const std::string& Data,
                   std::string& Result) {
  AESEncryptWithIV(Key, IV, Data, Result);
}

void AESDecryptWithIV(const std::string& Key, const std::string& IV, const std::string& Data,
                      std::string& Result) {
  Result = CBCCrypt(TDirection::Decrypt, Key, IV, Data);
}

void AESEncryptString(const std::string& Key, const std::string& Data, std::string& Result) {
  TAESCBCCipher(Key, TDirection::Encrypt).EncryptString(Data, Result);
}

void AESDecryptString(const std::string& Key, const std::string& Data, std::string& Result) {
  const std::string_view whole(Data);
  std::string plain;
  // Data of 16 bytes or fewer hold no ciphertext and leave plain empty, as do ciphertext that is
  // not whole blocks and a bad key.
  if (whole.size() > kBlockSize)
    plain = CBCCrypt(TDirection::Decrypt, Key, whole.substr(0, kBlockSize), whole.substr(kBlockSize));
  if (plain.empty()) {
    Result.clear();
    return;
  }

  // The last byte gives the pad length, which must be 1 to 16 and repeated that many times: a tail
  // of five 0x05 bytes strips five.
  const auto padCount = static_cast<uint8_t>(plain.back());
  bool padOk = padCount >= 1 && padCount <= kBlockSize;
  for (size_t i = 0; padOk && i < padCount; ++i)
    padOk = static_cast<uint8_t>(plain[plain.size() - 1 - i]) == padCount;
  if (!padOk) {
    SecureWipeString(plain);
    Result.clear();
    return;
  }
  plain.resize(plain.size() - padCount);
  Result = std::move(plain);
}

}  // namespace zenta
