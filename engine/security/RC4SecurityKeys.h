#pragma once
// The key algorithms of the standard security handler's revisions 2 to 4 (RC4 and AES-128 files):
// password padding, the /O and /U values and the file key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

// What the algorithms take from the /Encrypt dictionary and the file.
struct TRC4KeyInputs {
  int32_t R = 2;         // from 3 on: 50 extra MD5 rounds and 19 extra RC4 rounds
  size_t KeyLength = 5;  // bytes, 5 to 16
  uint32_t P = 0;        // the permission word as stored
  std::string_view ID0;  // first string of the file's /ID; empty when it has none
  bool EncryptMetadata = true;
};

// The password cut to 32 bytes and filled up to 32 with the standard padding string.
std::string PadPassword(std::string_view Password);
// The password a padded value stands for: the value without its longest tail that begins the
// padding string.
std::string UnpadPassword(std::string_view Padded);

// The file key of a user password; O is the /O value (its first 32 bytes count).
std::string ComputeRC4FileKey(std::string_view UserPassword, std::string_view O, const TRC4KeyInputs& Inputs);
// The /O value. An empty owner password takes the user password's place.
std::string ComputeRC4OwnerValue(std::string_view OwnerPassword, std::string_view UserPassword,
                                 const TRC4KeyInputs& Inputs);
// The /U value made with FileKey: 32 bytes (for revision 3 on, 16 that count and 16 zero bytes).
std::string ComputeRC4UserValue(const std::string& FileKey, const TRC4KeyInputs& Inputs);
// The padded user password that /O holds, as an owner password unlocks it.
std::string RecoverRC4UserPassword(std::string_view OwnerPassword, std::string_view O,
                                   const TRC4KeyInputs& Inputs);

}  // namespace zenta
