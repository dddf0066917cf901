#pragma once
// The user and owner password checks of the standard security handler, revisions 2 to 6. They
// read only the record and the file's first /ID string and change nothing: a caller commits what
// a passing check found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/security/TPDFEncryption.h"

namespace zenta {

// The strength a record stands for: AES by its algorithm; RC4 of revision 2 is always 40-bit;
// otherwise esStd for /Length 40, esVariable for 41 to 127 and es128Bit for any other length.
TPDFEncryptionStrength StrengthOf(const TPDFEncryption& Encryption);
// The file key's length in bytes for a strength: 5, 16, Length / 8 (esVariable) or 32.
size_t FileKeyLength(TPDFEncryptionStrength Strength, int32_t Length);

struct TPDFPasswordCheck {
  bool Passed = false;
  std::string FileKey;
  // The owner check of revisions 2 to 4: the user password that /O holds (padding removed).
  std::string UserPassword;
  // Revisions 5 and 6: the permission word of a /Perms block that decrypted to the expected form.
  bool HasPermsP = false;
  uint32_t PermsP = 0;

  TPDFPasswordCheck() = default;
  TPDFPasswordCheck(TPDFPasswordCheck&&) = default;
  TPDFPasswordCheck& operator=(TPDFPasswordCheck&&) = default;
  ~TPDFPasswordCheck();
};

// Both fail for a record that was not accepted and for values too short to check: /O or /U of
// fewer than 32 bytes (48 for revisions 5 and 6), /UE or /OE of other than 32. A /Perms block of
// other than 16 bytes is ignored.
TPDFPasswordCheck CheckUserPassword(const TPDFEncryption& Encryption, std::string_view ID0,
                                    std::string_view Password);
TPDFPasswordCheck CheckOwnerPassword(const TPDFEncryption& Encryption, std::string_view ID0,
                                     std::string_view Password);

}  // namespace zenta
