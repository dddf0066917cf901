// Feeds arbitrary bytes to the string ciphers as an encrypted PDF string would arrive: the
// first byte picks a key length (usable or not), then come the key and the data.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/crypto/AESCipher.h"
#include "engine/crypto/RC4Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr size_t kKeySizes[] = {0, 1, 5, 15, 16, 24, 32, 33};
  const size_t keySize = kKeySizes[data[0] % (sizeof kKeySizes / sizeof kKeySizes[0])];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string key = rest.substr(0, keySize);
  const std::string body = rest.size() > keySize ? rest.substr(keySize) : std::string();

  std::string plain;
  zenta::AESDecryptString(key, body, plain);
  if (!plain.empty() && plain.size() >= body.size()) std::abort();  // IV and padding are gone

  std::string raw;
  zenta::AESDecryptWithIV(key, body.substr(0, 16), body.size() > 16 ? body.substr(16) : std::string(), raw);
  if (!raw.empty() && raw.size() != body.size() - 16) std::abort();

  if (zenta::RC4Crypt(key, zenta::RC4Crypt(key, body)) != body) std::abort();
  return 0;
}
