#pragma once
// The permission word /P and the two permission sets that stand for its bits.
#include <cstdint>

#include "engine/security/TPDFEncryption.h"

namespace zenta {

// The /P bits of each permission (the PDF standard's user access permissions).
uint32_t PermissionBit(TPDFPermission Permission);
uint32_t PermissionBit(TPDFExtraPermission Permission);

// The /P word for the permissions granted: every bit set except the two lowest, the bits of the
// permissions not granted cleared. 40-bit RC4 (esStd) knows only the first four permissions and
// keeps the bits 256 to 2048 set.
uint32_t BuildPermKey(TPDFPermissions Permissions, TPDFExtraPermissions ExtraPermissions,
                      TPDFEncryptionStrength Strength);

struct TPDFPermissionWord {
  uint32_t PermKey = 0;
  bool Malformed = false;  // the upper 16 bits are clear, as no standard writer leaves them
  TPDFPermissions Permissions;
  TPDFExtraPermissions ExtraPermissions;
};
TPDFPermissionWord DecodePermKey(uint32_t P);

}  // namespace zenta
