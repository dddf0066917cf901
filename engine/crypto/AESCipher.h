#pragma once
// AES-CBC over byte strings, for the AESV2/AESV3 crypt filters and the AES-256 password steps.
// The key size follows from the key's length: 16, 24 or 32 bytes. Any other key length, an IV
// shorter than 16 bytes, or (for the no-padding routines) data that are not a whole number of
// 16-byte blocks give an empty Result.
#include <nettle/aes.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

// AES-CBC under one key, its key schedule made once for any number of strings (an object's
// strings and stream data). The key size follows from the key's length; any other length leaves
// the cipher unusable. The schedule is wiped with the cipher.
class TAESCBCCipher {
 public:
  enum class TDirection { Encrypt, Decrypt };

  TAESCBCCipher(std::string_view Key, TDirection Direction);
  ~TAESCBCCipher();
  TAESCBCCipher(const TAESCBCCipher&) = delete;
  TAESCBCCipher& operator=(const TAESCBCCipher&) = delete;

  bool Usable() const { return FKeySize != 0; }
  // CBC over Length bytes (whole blocks) from Src to Dst, which may be the same; Chain holds the
  // IV and ends as the last cipher block.
  void Run(uint8_t* Chain, size_t Length, uint8_t* Dst, const uint8_t* Src) const;

  // Result := a fresh random IV, then the CBC encryption of Data with PKCS #5 padding (1 to 16
  // bytes); empty for an unusable cipher. Only for an encrypting cipher.
  void EncryptString(std::string_view Data, std::string& Result) const;

 private:
  union TSchedule {
    aes128_ctx AES128;
    aes192_ctx AES192;
    aes256_ctx AES256;
  };
  TSchedule FSchedule;
  size_t FKeySize = 0;
  TDirection FDirection;
};

// AES-CBC encryption of Data with the first 16 bytes of IV; no padding is added.
void AESEncryptWithIV(const std::string& Key, const std::string& IV, const std::string& Data,
                      std::string& Result);
// The same operation; the entry point of the revision-6 password hash.
void AESCBCEncrypt(const std::string& Key, const std::string& IV, const std::string& Data,
                   std::string& Result);
// AES-CBC decryption of Data with the first 16 bytes of IV; no padding is removed.
void AESDecryptWithIV(const std::string& Key, const std::string& IV, const std::string& Data,
                      std::string& Result);

// Result := a fresh random IV, then the CBC encryption of Data with PKCS #5 padding (1 to 16
// bytes). The result is 16 + 16 * (Data.size() / 16 + 1) bytes long.
void AESEncryptString(const std::string& Key, const std::string& Data, std::string& Result);
// The inverse: Data is IV and ciphertext. Result is empty when the padding does not check.
void AESDecryptString(const std::string& Key, const std::string& Data, std::string& Result);

}  // namespace zenta
