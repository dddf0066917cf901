/*
 * Tests packing permission sets into the 32-bit /P word and unpacking it. BuildPermKey is checked
 * against known signed words for each strength. DecodePermKey must map each single bit back to
 * exactly one permission and rebuild the same word, and a word with its upper bits clear is
 * flagged malformed yet still decoded.
 */
#include "engine/security/PDFPermissions.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using enum TPDFEncryptionStrength;
using enum TPDFPermission;
using enum TPDFExtraPermission;

// Every basic permission; together with kAllExtra it gives -4 (0xFFFFFFFC), every bit set except
// the two lowest.
const TPDFPermissions kAll{ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes};
const TPDFExtraPermissions kAllExtra{ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull};

TEST(BuildPermKey, KnownWords) {
  struct Case {
    TPDFPermissions perm;
    TPDFExtraPermissions extra;
    TPDFEncryptionStrength strength;
    int32_t expected;
  };
  // No permissions give -3904 (0xFFFFF0C0) for the 128-bit and AES strengths but -64 (0xFFFFFFC0)
  // for esStd, so the esStd word sets bits the stronger ones leave clear; print alone adds 4,
  // giving -3900.
  const Case cases[] = {
      {{}, {}, es128Bit, -3904}, {{}, {}, esAES128Bit, -3904},        {{}, {}, esAES256Bit, -3904},
      {{}, {}, esStd, -64},      {kAll, kAllExtra, es128Bit, -4},     {kAll, kAllExtra, esStd, -4},
      {kAll, {}, esStd, -4},     {{ppCanPrint}, {}, es128Bit, -3900}, {{}, {ppCanPrintFull}, es128Bit, -1856},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int32_t>(BuildPermKey(c.perm, c.extra, c.strength)), c.expected) << c.expected;
}

TEST(DecodePermKey, EachBitGrantsItsPermissionAndRoundTrips) {
  for (TPDFPermission p : {ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes}) {
    // 0xFFFFF0C0 is the empty word, so or-ing in one PermissionBit isolates that permission.
    const TPDFPermissionWord word = DecodePermKey(0xFFFFF0C0u | PermissionBit(p));
    EXPECT_EQ(word.Permissions, TPDFPermissions{p});
    EXPECT_TRUE(word.ExtraPermissions.Empty());
    EXPECT_EQ(BuildPermKey(word.Permissions, word.ExtraPermissions, es128Bit), word.PermKey);
  }
  for (TPDFExtraPermission p : {ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull}) {
    const TPDFPermissionWord word = DecodePermKey(0xFFFFF0C0u | PermissionBit(p));
    EXPECT_TRUE(word.Permissions.Empty());
    EXPECT_EQ(word.ExtraPermissions, TPDFExtraPermissions{p});
    EXPECT_EQ(BuildPermKey(word.Permissions, word.ExtraPermissions, esAES256Bit), word.PermKey);
  }
}

TEST(DecodePermKey, UpperBitsClearIsMalformed) {
  const TPDFPermissionWord printOnly = DecodePermKey(0xFFFFF0C4u);
  EXPECT_FALSE(printOnly.Malformed);
  EXPECT_EQ(printOnly.Permissions, TPDFPermissions{ppCanPrint});
  // 0x0000FFFC has its upper 16 bits clear, which marks it malformed, yet its low bits still
  // decode to every extra permission.
  EXPECT_TRUE(DecodePermKey(0x0000FFFCu).Malformed);
  EXPECT_EQ(DecodePermKey(0x0000FFFCu).ExtraPermissions, kAllExtra);
}

}  // namespace
}  // namespace zenta
