// The font members the painter reads: widths, codes, kerning and the identity of a live font.
#include <gtest/gtest.h>

#include "engine/content/fonts/TPDFFont.h"

namespace {

using zenta::TPDFFont;

TEST(TPDFFont, SimpleFontWidthsAndCodes) {
  TPDFFont font("F");
  font.MapCharacter(u' ', 32);
  font.MapCharacter(u'A', 65);
  font.MapCharacter(u'\u20AC', 128);
  font.MapCharacter(u'-', 45);
  font.MapCharacter(u'-', 46);      // a later mapping for the same character does not replace the first
  font.SetWidths(32, {250, 0, 0});  // codes 32..34 only
  EXPECT_EQ(font.CharWidth(u' '), 250);
  EXPECT_EQ(font.CharWidth(0x00A0), 250);  // the no-break space measures as the space
  EXPECT_EQ(font.CharWidth(u'A'), 0);      // its code lies past LastChar
  EXPECT_EQ(font.CharWidth(0x4E2D), 0);
  // A character outside the encoding takes the space's code.
  EXPECT_EQ(font.GetCharacterCodes(u"A\u20AC\u4E2D-"), std::string("A\x80 -"));
  EXPECT_FALSE(font.WritesTwoByteCodes());

  TPDFFont noSpace("G");
  noSpace.MapCharacter(u'A', 65);
  EXPECT_EQ(noSpace.GetCharacterCodes(u"A\u4E2DA"), "AA");  // dropped when no space can stand in
}

TEST(TPDFFont, TwoByteFonts) {
  TPDFFont cjk("C");
  cjk.FFontType = zenta::TPDFFontType::ftCJK;
  std::string block(513, '\0');
  block[0] = 0x4E;
  block[1 + 2 * 0x2D] = 0x01;  // U+4E2D: 256 + 244 = 500
  block[2 + 2 * 0x2D] = static_cast<char>(0xF4);
  cjk.FCIDWidths = block;
  EXPECT_EQ(cjk.CharWidth(0x4E2D), 500);
  EXPECT_EQ(cjk.CharWidth(0x4E2E), 1000);  // width 0 in the block
  EXPECT_EQ(cjk.CharWidth(0x0041), 1000);  // no block
  EXPECT_TRUE(cjk.WritesTwoByteCodes());
  EXPECT_EQ(cjk.GetCharacterCodes(u"A\u4E2D"), std::string("\0A\x4E\x2D", 4));

  TPDFFont subset("S");
  subset.UseTwoByteIdentity();
  EXPECT_TRUE(subset.WritesTwoByteCodes());
  EXPECT_EQ(subset.GetCharacterCodes(u"\u0416"), std::string("\x04\x16", 2));
}

TEST(TPDFFont, KerningByLowBytes) {
  TPDFFont font("F");
  font.SetKernAmount(u'A', u'V', 80);
  font.SetKernAmount(u'A', u'V', 90);  // replaces
  EXPECT_EQ(font.KernPairs.size(), 1u);
  EXPECT_EQ(font.GetKernAmount(u'A', u'V'), 90);
  EXPECT_EQ(font.GetKernAmount(0x0141, 0x0156), 90);  // only the low bytes count
  EXPECT_EQ(font.GetKernAmount(u'V', u'A'), 0);
  EXPECT_TRUE(font.HasKernData());
}

TEST(TPDFFont, IdentityFindsOnlyLiveFonts) {
  uint64_t gone = 0;
  {
    TPDFFont font("F");
    gone = font.Identity();
    EXPECT_EQ(TPDFFont::FindByIdentity(gone), &font);
  }
  EXPECT_EQ(TPDFFont::FindByIdentity(gone), nullptr);
  TPDFFont a("A"), b("B");
  EXPECT_NE(a.Identity(), b.Identity());
  EXPECT_NE(a.Identity(), gone);
  EXPECT_EQ(TPDFFont::FindByIdentity(0), nullptr);
}

}  // namespace
