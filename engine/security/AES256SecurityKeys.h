#pragma once
// The key algorithms of the standard security handler's revisions 5 and 6 (AES-256 files): the
// password hashes, the values a new file carries (written as revision 5), and the remainder
// arithmetic the revision 6 hash needs.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

// Passwords longer than this count with their first 127 bytes.
inline constexpr size_t kAES256PasswordLimit = 127;
std::string_view CutAES256Password(std::string_view Password);

// Remainder := (Remainder * 2^32 + Value) mod Divisor. A zero Divisor leaves Remainder 0.
void DivMod64(uint32_t Value, uint32_t Divisor, uint32_t& Remainder);
// The remainder of the 128-bit number Value (four words, most significant first) modulo Divisor.
uint32_t BigEndianMod(const uint32_t (&Value)[4], uint32_t Divisor);

// The revision 6 hash of Password (at most 127 bytes), the hash input Input and Extra (the 48-byte
// /U for owner passwords, else empty): 32 bytes.
std::string Revision6Hash(std::string_view Password, std::string_view Input, std::string_view Extra);
// The hash each revision uses: SHA-256 of Password, Salt and Extra for revision 5, the revision 6
// hash for revision 6.
std::string AES256PasswordHash(int32_t R, std::string_view Password, std::string_view Salt,
                               std::string_view Extra);

// The values of a new AES-256 file, revision 5: a fresh file key and fresh salts from the random
// source. An empty owner password takes the user password's place.
struct TAES256Values {
  std::string FileKey;  // 32 bytes
  std::string U, O;     // 48 bytes each
  std::string UE, OE;   // 32 bytes each
  std::string Perms;    // 16 bytes
  ~TAES256Values();
};
void ComputeAES256Keys(std::string_view OwnerPassword, std::string_view UserPassword, uint32_t P,
                       TAES256Values& Values);

// The permission word that /Perms holds, when it decrypts with FileKey to the expected form (16
// bytes, "adb" at offset 9); false otherwise.
bool ReadPermsBlock(const std::string& FileKey, const std::string& Perms, uint32_t& P);

}  // namespace zenta
