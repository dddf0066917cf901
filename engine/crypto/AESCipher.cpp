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

enum class TDirection { Encrypt, Decrypt };

// nettle's CBC loop calls the block cipher through a generic pointer; this adapts the typed
// AES routines without casting function pointers.
template <typename TContext, void (*Crypt)(const TContext*, size_t, uint8_t*, const uint8_t*)>
void BlockFunction(const void* Context, size_t Length, uint8_t* Dst, const uint8_t* Src) {
  Crypt(static_cast<const TContext*>(Context), Length, Dst, Src);
}

template <typename TContext, void (*SetEncryptKey)(TContext*, const uint8_t*),
          void (*SetDecryptKey)(TContext*, const uint8_t*),
          void (*Encrypt)(const TContext*, size_t, uint8_t*, const uint8_t*),
          void (*Decrypt)(const TContext*, size_t, uint8_t*, const uint8_t*)>
void RunCBC(TDirection Direction, const uint8_t* Key, uint8_t* Chain, size_t Length, uint8_t* Dst,
            const uint8_t* Src) {
  TContext context;
  TScopedWipe wipeContext(context);
  if (Direction == TDirection::Encrypt) {
    SetEncryptKey(&context, Key);
    cbc_encrypt(&context, &BlockFunction<TContext, Encrypt>, kBlockSize, Chain, Length, Dst, Src);
  } else {
    SetDecryptKey(&context, Key);
    cbc_decrypt(&context, &BlockFunction<TContext, Decrypt>, kBlockSize, Chain, Length, Dst, Src);
  }
}

// The CBC transform of Data, or an empty string when the input cannot be processed (empty
// data, a key that is not 16/24/32 bytes, an IV under 16 bytes, a partial last block).
std::string CBCCrypt(TDirection Direction, std::string_view Key, std::string_view IV, std::string_view Data) {
  if (Data.empty() || Data.size() % kBlockSize != 0 || IV.size() < kBlockSize) return {};
  if (Key.size() != AES128_KEY_SIZE && Key.size() != AES192_KEY_SIZE && Key.size() != AES256_KEY_SIZE)
    return {};

  uint8_t chain[kBlockSize];
  TScopedWipe wipeChain(chain);
  std::memcpy(chain, IV.data(), kBlockSize);
  std::string out(Data.size(), '\0');
  const auto* key = reinterpret_cast<const uint8_t*>(Key.data());
  const auto* src = reinterpret_cast<const uint8_t*>(Data.data());
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  switch (Key.size()) {
    case AES128_KEY_SIZE:
      RunCBC<aes128_ctx, aes128_set_encrypt_key, aes128_set_decrypt_key, aes128_encrypt, aes128_decrypt>(
          Direction, key, chain, Data.size(), dst, src);
      break;
    case AES192_KEY_SIZE:
      RunCBC<aes192_ctx, aes192_set_encrypt_key, aes192_set_decrypt_key, aes192_encrypt, aes192_decrypt>(
          Direction, key, chain, Data.size(), dst, src);
      break;
    default:
      RunCBC<aes256_ctx, aes256_set_encrypt_key, aes256_set_decrypt_key, aes256_encrypt, aes256_decrypt>(
          Direction, key, chain, Data.size(), dst, src);
      break;
  }
  return out;
}

// Four words, each below 0x7FFFFFFF, stored little-endian in drawing order.
void NewIV(uint8_t (&IV)[kBlockSize]) {
  for (size_t word = 0; word < 4; ++word) {
    const uint32_t value = RandomBelow(0x7FFFFFFF);
    for (size_t byte = 0; byte < 4; ++byte) IV[4 * word + byte] = static_cast<uint8_t>(value >> (8 * byte));
  }
}

}  // namespace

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
  uint8_t iv[kBlockSize];
  NewIV(iv);
  const std::string_view ivView(reinterpret_cast<const char*>(iv), kBlockSize);

  const size_t padCount = kBlockSize - Data.size() % kBlockSize;
  std::string padded;
  padded.reserve(Data.size() + padCount);
  padded.append(Data);
  padded.append(padCount, static_cast<char>(padCount));
  std::string cipher = CBCCrypt(TDirection::Encrypt, Key, ivView, padded);
  SecureWipeString(padded);

  if (cipher.empty()) {  // unusable key
    Result.clear();
    return;
  }
  std::string out;
  out.reserve(kBlockSize + cipher.size());
  out.append(ivView);
  out.append(cipher);
  Result = std::move(out);
}

void AESDecryptString(const std::string& Key, const std::string& Data, std::string& Result) {
  const std::string_view whole(Data);
  std::string plain;
  if (whole.size() > kBlockSize)
    plain = CBCCrypt(TDirection::Decrypt, Key, whole.substr(0, kBlockSize), whole.substr(kBlockSize));
  if (plain.empty()) {
    Result.clear();
    return;
  }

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
