/*
 * Maps the two permission enums to their /P bits, builds a /P word from granted sets, and decodes
 * a word back into sets. Building and decoding walk the same two tables, so a permission absent
 * from a table is neither written nor read.
 */
#include "engine/security/PDFPermissions.h"

namespace zenta {

namespace {

constexpr TPDFPermission kPermissions[] = {TPDFPermission::ppCanPrint, TPDFPermission::ppCanCopy,
                                           TPDFPermission::ppCanChange, TPDFPermission::ppCanAddNotes};
constexpr TPDFExtraPermission kExtraPermissions[] = {
    TPDFExtraPermission::ppCanFillFields, TPDFExtraPermission::ppCanCopyAccess,
    TPDFExtraPermission::ppCanAssemble, TPDFExtraPermission::ppCanPrintFull};

}  // namespace

uint32_t PermissionBit(TPDFPermission Permission) {
  switch (Permission) {
    case TPDFPermission::ppCanPrint:
      return 4;
    case TPDFPermission::ppCanChange:
      return 8;
    case TPDFPermission::ppCanCopy:
      return 16;
    case TPDFPermission::ppCanAddNotes:
      return 32;
  }
  // Reached only for a value outside the enumerators; 0 then clears and sets no bit.
  return 0;
}

uint32_t PermissionBit(TPDFExtraPermission Permission) {
  switch (Permission) {
    case TPDFExtraPermission::ppCanFillFields:
      return 256;
    case TPDFExtraPermission::ppCanCopyAccess:
      return 512;
    case TPDFExtraPermission::ppCanAssemble:
      return 1024;
    case TPDFExtraPermission::ppCanPrintFull:
      return 2048;
  }
  return 0;
}

uint32_t BuildPermKey(TPDFPermissions Permissions, TPDFExtraPermissions ExtraPermissions,
                      TPDFEncryptionStrength Strength) {
  // Bits the engine does not model stay set. Example: granting only printing under esStd clears 8,
  // 16 and 32, giving 0xFFFFFFC4.
  uint32_t key = 0xFFFFFFFC;
  for (TPDFPermission permission : kPermissions)
    if (!Permissions.Contains(permission)) key &= ~PermissionBit(permission);
  if (Strength == TPDFEncryptionStrength::esStd) return key;
  for (TPDFExtraPermission permission : kExtraPermissions)
    if (!ExtraPermissions.Contains(permission)) key &= ~PermissionBit(permission);
  return key;
}

TPDFPermissionWord DecodePermKey(uint32_t P) {
  TPDFPermissionWord word;
  word.PermKey = P;
  // Example: 0x0000FFFC is flagged; -3904 read as 4294963392 has its upper bits set and is not.
  word.Malformed = (P & 0xFFFF0000u) == 0;
  for (TPDFPermission permission : kPermissions)
    if ((P & PermissionBit(permission)) != 0) word.Permissions.Include(permission);
  for (TPDFExtraPermission permission : kExtraPermissions)
    if ((P & PermissionBit(permission)) != 0) word.ExtraPermissions.Include(permission);
  return word;
}

}  // namespace zenta
