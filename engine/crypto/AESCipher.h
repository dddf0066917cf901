#pragma once
// AES-CBC over byte strings, for the AESV2/AESV3 crypt filters and the AES-256 password steps.
// The key size follows from the key's length: 16, 24 or 32 bytes. Any other key length, an IV
// shorter than 16 bytes, or (for the no-padding routines) data that are not a whole number of
// 16-byte blocks give an empty Result.
#include <string>

namespace zenta {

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
