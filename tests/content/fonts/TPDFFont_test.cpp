// The font object: the standard fonts' dictionaries, widths and codes, the encoding maps of simple
// fonts, the width lookup, kerning, the setters, and a standard font read back by real readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/content/fonts/FontPageWriter.h"
#include "tests/support/TestEnvironment.h"

namespace {

using zenta::TPDFFont;
using zenta::TPDFFontType;

// The dictionary as "Key=value" terms in its order.
std::string Entries(const zenta::TPDFDictionary* dict) {
  std::string text;
  // Each entry adds its key name, an equals sign and its value's output, with one blank between
  // entries and none before the first, so an empty dictionary gives an empty string.
  for (const zenta::TPDFEntry& entry : dict->Entries()) {
    if (!text.empty()) text += ' ';
    text += entry.Key->Name() + "=" + entry.Value->Output();
  }
  return text;
}

// Each standard font is built in a fresh structure, so its object numbers start over; each row
// pairs a base name and font index with the exact dictionary text, code range, ascent, descent and
// box they must produce.
TEST(StandardFonts, DictionariesMetricsAndRegistration) {
  struct Case {
    std::string base;
    int index;
    std::string entries;
    int first, last, ascent, descent;
    zenta::TPDFFontBox box;
  };
  // Symbol and ZapfDingbats have no Encoding entry and the narrower range 32..254, so their widths
  // hold 223 values instead of the Latin fonts' 232.
  const Case cases[] = {
      {"Helvetica",
       5,
       "Type=/Font Subtype=/Type1 BaseFont=/Helvetica Encoding=/WinAnsiEncoding",
       24,
       255,
       718,
       -207,
       {-166, 931, 1000, -225}},
      {"Courier-Oblique",
       4,
       "Type=/Font Subtype=/Type1 BaseFont=/Courier-Oblique Encoding=/WinAnsiEncoding",
       24,
       255,
       629,
       -157,
       {-28, 805, 742, -250}},
      {"Times-BoldItalic",
       12,
       "Type=/Font Subtype=/Type1 BaseFont=/Times-BoldItalic Encoding=/WinAnsiEncoding",
       24,
       255,
       699,
       -205,
       {-200, 921, 996, -218}},
      {"Symbol",
       13,
       "Type=/Font Subtype=/Type1 BaseFont=/Symbol",
       32,
       254,
       699,
       -205,
       {-180, 1010, 1090, -293}},
      {"ZapfDingbats",
       14,
       "Type=/Font Subtype=/Type1 BaseFont=/ZapfDingbats",
       32,
       254,
       699,
       -205,
       {-180, 1010, 1090, -293}},
  };
  for (const Case& c : cases) {
    zenta::TPDFStructure arena;
    int32_t given = 40;
    zenta::TPDFObject* registered = nullptr;
    // The handler assigns the current number before raising it, so the first registered object
    // gets 40 and the reference reads "40 0 R"; registered records which object that was, so the
    // test can check it is the dictionary.
    arena.OnNewIndObj = [&](void* sender, int32_t& objNum, int32_t& genNum, zenta::TPDFObject* obj) {
      objNum = given++;
      genNum = 0;
      registered = obj;
    };
    TPDFFont font(arena, "ZentaPDFF12345678");
    font.NewStandardFont(c.base, c.index);
    SCOPED_TRACE(c.base);
    ASSERT_NE(font.FontDict(), nullptr);
    EXPECT_EQ(Entries(font.FontDict()), c.entries);
    EXPECT_EQ(registered, font.FontDict());
    EXPECT_EQ(font.IndRef()->Output(), "40 0 R");
    EXPECT_EQ(given, 41);  // only the dictionary is registered
    EXPECT_EQ(font.FFontType, TPDFFontType::ftStandard);
    EXPECT_EQ(font.FFontName, c.base);
    EXPECT_EQ(font.FirstChar, c.first);
    EXPECT_EQ(font.LastChar, c.last);
    // Widths spans FirstChar..LastChar inclusive: 255 - 24 + 1 = 232 entries for the Latin fonts,
    // 254 - 32 + 1 = 223 for Symbol and ZapfDingbats.
    EXPECT_EQ(font.Widths.size(), static_cast<size_t>(c.last - c.first + 1));
    EXPECT_EQ(font.FAscent, c.ascent);
    EXPECT_EQ(font.FDescent, c.descent);
    EXPECT_EQ(font.FBound.Left, c.box.Left);
    EXPECT_EQ(font.FBound.Top, c.box.Top);
    EXPECT_EQ(font.FBound.Right, c.box.Right);
    EXPECT_EQ(font.FBound.Bottom, c.box.Bottom);
    EXPECT_FALSE(font.WritesTwoByteCodes());
  }
  // Without a handler the numbers stay 0.
  zenta::TPDFStructure arena;
  TPDFFont font(arena, "F");
  font.NewStandardFont("Courier", 1);
  EXPECT_EQ(font.IndRef()->Output(), "0 0 R");
}

TEST(StandardFonts, HelveticaWidthsAndCodes) {
  zenta::TPDFStructure arena;
  TPDFFont font(arena, "F");
  EXPECT_EQ(font.CharWidth(u'A'), 0);  // empty until a constructor ran
  EXPECT_EQ(font.GetCharacterCodes(u"A"), "");
  font.NewStandardFont("Helvetica", 5);
  // After the constructor Helvetica measures by Unicode: the Euro through its WinAnsi code 128,
  // the no-break space with the space's width 278, and a character outside the encoding, such as
  // U+4E2D, as 0.
  EXPECT_EQ(font.CharWidth(0x0041), 667);
  EXPECT_EQ(font.CharWidth(0x20AC), 556);
  EXPECT_EQ(font.CharWidth(0x00A0), 278);
  EXPECT_EQ(font.CharWidth(0x4E2D), 0);
  EXPECT_EQ(font.CharWidth(0x0000), 0);  // below FirstChar
  // The Euro is written as its WinAnsi byte 0x80 and the letter as itself.
  EXPECT_EQ(font.GetCharacterCodes(u"A\u20AC"), "A\x80");
  // A character with no code is written as a space, so four characters in give four bytes out.
  EXPECT_EQ(font.GetCharacterCodes(u"\u4E2D\u00A0-\u2212"), "  - ");  // the minus glyph stands as U+002D
  // FixWideText keeps only characters the encoding can write: U+4E2D and U+0141 drop out, the
  // no-break space stays.
  EXPECT_EQ(font.FixWideText(u"A\u4E2D\u00A0\u0141"), u"A\u00A0");
  EXPECT_TRUE(font.CharacterExists(u'\u017D'));  // Zcaron at 142
  EXPECT_FALSE(font.CharacterExists(u'\u0141'));
}

TEST(StandardFonts, EveryWinAnsiGlyphHasItsFontsWidth) {
  // Each Latin font measures every glyph of its WinAnsi encoding with the glyph table's width.
  for (int index = 1; index <= 12; ++index) {
    zenta::TPDFStructure arena;
    TPDFFont font(arena, "F");
    // The base name comes from the metrics table of the same index, so name and index agree in
    // every pass of this loop.
    font.NewStandardFont(std::string(zenta::StandardFontMetrics(index)->BaseFont), index);
    int measured = 0;
    for (const zenta::TLatinGlyph& glyph : zenta::LatinGlyphs()) {
      // A negative code marks a glyph WinAnsi cannot encode; such glyphs are skipped and not
      // counted.
      const int code = glyph.Codes[static_cast<size_t>(zenta::TLatinEncoding::leWinAnsi)];
      if (code < 0) continue;
      EXPECT_EQ(font.CharWidth(glyph.Unicode), zenta::LatinGlyphWidth(glyph, index))
          << index << " " << glyph.Name;
      // Each glyph must also come back as its single WinAnsi byte, so the code map and the width
      // array agree on it.
      EXPECT_EQ(font.GetCharacterCodes(std::u16string(1, static_cast<char16_t>(glyph.Unicode))),
                std::string(1, static_cast<char>(code)));
      ++measured;
    }
    // 216 is the number of Latin glyphs with a WinAnsi code; adding or removing a code in that
    // column of the table changes this count.
    EXPECT_EQ(measured, 216);
    // Indices 1 to 4, which include Courier and Courier-Oblique as the first test shows, must all
    // give W the width 600.
    if (index <= 4) {
      EXPECT_EQ(font.CharWidth(u'W'), 600);
    }
  }
}

TEST(StandardFonts, SymbolAndZapfDingbats) {
  zenta::TPDFStructure arena;
  TPDFFont symbol(arena, "S");
  symbol.NewStandardFont("Symbol", 13);
  // Alpha and alpha become the Symbol font's own bytes 'A' and 'a', and the Euro becomes 0xA0
  // rather than WinAnsi's 0x80.
  EXPECT_EQ(symbol.GetCharacterCodes(u"\u03B1\u0391\u20AC"), "aA\xA0");
  // SymbolWidths starts at code 32, so alpha's code 97 sits at index 97 - 32 = 65.
  EXPECT_EQ(symbol.CharWidth(0x03B1), zenta::SymbolWidths()[97 - 32]);
  EXPECT_EQ(symbol.CharWidth(u' '), 250);
  // Unlike the Latin fonts, the Symbol dictionary carries no Encoding entry.
  EXPECT_EQ(symbol.FontDict()->FindValueByKeyName("Encoding", false), nullptr);
  int mapped = 0;
  // Every pair of the Symbol map must come back as its one byte; the count of 189 fixes the size
  // of that table.
  for (const zenta::TSymbolPair& pair : zenta::SymbolMap()) {
    EXPECT_EQ(symbol.GetCharacterCodes(std::u16string(1, static_cast<char16_t>(pair.Unicode))),
              std::string(1, static_cast<char>(pair.Code)));
    ++mapped;
  }
  EXPECT_EQ(mapped, 189);

  TPDFFont dingbats(arena, "Z");
  dingbats.NewStandardFont("ZapfDingbats", 14);
  // ZapfDingbats passes 'A' through unchanged and measures by code, '!' being 974 wide.
  EXPECT_EQ(dingbats.GetCharacterCodes(u"A"), "A");
  EXPECT_EQ(dingbats.CharWidth(u'!'), 974);
  // U+0100 has no code in this font and is dropped, while the no-break space is kept.
  EXPECT_EQ(dingbats.FixWideText(u"A\u0100\u00A0B"), u"A\u00A0B");
  // Another FontIndex under the Symbol name has no widths.
  TPDFFont odd(arena, "O");
  odd.NewStandardFont("Symbol", 5);
  EXPECT_EQ(odd.CharWidth(0x03B1), 0);
}

TEST(StandardFonts, WidthColumns) {
  // 160 under WinAnsi and 202 under MacRoman measure as the space; the Symbol widths sit at 32.
  const std::vector<int> win = zenta::FillStandardFontWidths(2, 9);
  ASSERT_EQ(win.size(), 232u);
  EXPECT_EQ(win[160 - 24], 250);
  EXPECT_EQ(win[128 - 24], 500);  // Euro
  EXPECT_EQ(win[0], 0);
  const std::vector<int> mac = zenta::FillStandardFontWidths(1, 5);
  EXPECT_EQ(mac[202 - 24], 278);
  EXPECT_EQ(mac[128 - 24], 667);                                  // Adieresis
  EXPECT_EQ(zenta::FillStandardFontWidths(3, 5)[160 - 24], 556);  // PDFDoc Euro
  // For index 13 only codes 32..254 carry widths, so index 7 (code 31) and index 231 (code 255)
  // stay 0.
  const std::vector<int> symbol = zenta::FillStandardFontWidths(2, 13);
  EXPECT_EQ(symbol[32 - 24], 250);
  EXPECT_EQ(symbol[31 - 24], 0);
  EXPECT_EQ(symbol[255 - 24], 0);
  // An index with no metrics yields no nonzero width.
  const std::vector<int> none = zenta::FillStandardFontWidths(2, 15);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](int w) { return w == 0; }));
  // FillSymbolFontWidths starts at code 32; for index 1 it still returns all 223 slots, each 0.
  EXPECT_EQ(zenta::FillSymbolFontWidths(14).front(), 278);
  EXPECT_EQ(zenta::FillSymbolFontWidths(1), std::vector<int>(223, 0));
}

TEST(FontEncodingMap, BaseEncodingsAndDifferences) {
  zenta::TPDFStructure arena;
  TPDFFont font(arena, "F");
  font.NewStandardFont("Helvetica", 5);
  // SetEncoding rebuilds the code map and rewrites the Encoding entry, but leaves the width array
  // as it was.
  font.SetEncoding("MacRomanEncoding");
  EXPECT_EQ(font.GetCharacterCodes(u"\u00C4"), "\x80");
  EXPECT_EQ(font.FontDict()->StringValue("Encoding"), "MacRomanEncoding");
  EXPECT_EQ(font.CharWidth(0x00C4), 556);  // widths stay those of WinAnsi: code 128 is the Euro's
  font.SetEncoding("StandardEncoding");    // any other name gives WinAnsi
  EXPECT_EQ(font.GetCharacterCodes(u"\u00C4"), "\xC4");
  // An empty name removes the Encoding entry from the dictionary.
  font.SetEncoding("");
  EXPECT_EQ(font.FontDict()->FindValueByKeyName("Encoding", false), nullptr);

  // A number sets the code, names follow it; codes outside one byte and other objects are skipped.
  auto* differences =
      arena.Decode("[ 65 /Euro /zcaron 300 /B -2 /C /D 255 /Gbreve /Idotaccent (x) 32 /bullet ]");
  font.BuildEncodingCMap("WinAnsiEncoding", differences);
  // Of two codes for one character the lower wins: the Euro at 65 over 128, the bullet at 32 over
  // 149. "A" and "B" lost their codes, and so did the space, so nothing stands in for them.
  EXPECT_EQ(font.GetCharacterCodes(u"\u20AC\u017E\u011E\u2022C"), "AB\xFF C");
  EXPECT_EQ(font.GetCharacterCodes(u"AB\u0130"), "");  // Idotaccent fell past 255
  EXPECT_FALSE(font.CharacterExists(u'A'));
  EXPECT_FALSE(font.CharacterExists(u' '));
  EXPECT_TRUE(font.CharacterExists(u'C'));
  // After the differences the map holds one codespace range, from 32 to 255.
  EXPECT_EQ(font.EncodingCMap().CodespaceRanges().size(), 1u);
  EXPECT_EQ(font.EncodingCMap().CodespaceRanges()[0].StartCode, 32u);
  EXPECT_EQ(font.EncodingCMap().CodespaceRanges()[0].EndCode, 255u);

  // The identity map replaces the differences just built, so 'A' is written as 'A' again.
  font.BuildIdentityEncodingCMap();
  // Each unit 0..255 is its own byte; the space stands in for U+0100.
  EXPECT_EQ(font.GetCharacterCodes(u"\u0001A\u00FF\u0100"), std::string("\x01"
                                                                        "A\xFF "));
  EXPECT_FALSE(font.WritesTwoByteCodes());
}

TEST(FontWidthLookup, FindsWidthsInAnyOrder) {
  // Widths can be added in any order; a code never added measures 0, including the largest 16-bit
  // code.
  zenta::TZentaPDFWidthLookup two;
  two.AddWidth(20, 200);
  two.AddWidth(10, 100);
  EXPECT_EQ(two.GetWidth(10), 100);
  EXPECT_EQ(two.GetWidth(20), 200);
  EXPECT_EQ(two.GetWidth(15), 0);
  EXPECT_EQ(two.GetWidth(65535), 0);
  two.AddWidth(10, 999);  // the first added wins
  two.AddWidth(5, 50);    // added after a lookup: sorted again
  EXPECT_EQ(two.GetWidth(10), 100);
  EXPECT_EQ(two.GetWidth(5), 50);

  zenta::TZentaPDFWidthLookup many;
  // Codes 1..5000 are added in a fixed shuffled order; times 3 they reach 15000, which fits in
  // uint16_t, and each code * 3 + 1 falls between two multiples of 3, so it must miss.
  std::vector<uint16_t> codes(5000);
  std::iota(codes.begin(), codes.end(), uint16_t{1});
  std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
  for (uint16_t code : codes) many.AddWidth(static_cast<uint16_t>(code * 3), code);
  for (int code = 1; code <= 5000; code += 37) {
    EXPECT_EQ(many.GetWidth(static_cast<uint16_t>(code * 3)), code);
    EXPECT_EQ(many.GetWidth(static_cast<uint16_t>(code * 3 + 1)), 0);
  }
  // 0 lies below every added code, since the codes start at 1.
  EXPECT_EQ(many.GetWidth(0), 0);
}

TEST(TPDFFont, WidthLookupRulesOverTheEncoding) {
  zenta::TPDFStructure arena;
  TPDFFont font(arena, "F");
  font.NewStandardFont("Helvetica", 5);
  // An entry in WidthLookup overrides the encoding's width array, so 'A' reads 700 instead of 667;
  // once the lookup holds entries, a character without one, such as 'B', measures 0.
  font.WidthLookup().AddWidth(u'A', 700);
  EXPECT_EQ(font.CharWidth(u'A'), 700);
  EXPECT_EQ(font.CharWidth(u'B'), 0);  // no entry
  font.WidthLookup().AddWidth(u' ', 300);
  // The no-break space is measured through the space's entry, so it follows the 300 just added.
  EXPECT_EQ(font.CharWidth(0x00A0), 300);
}

TEST(TPDFFont, TwoByteFonts) {
  zenta::TPDFStructure arena;
  TPDFFont cjk(arena, "C");
  cjk.FFontType = TPDFFontType::ftCJK;
  // The block is one high byte followed by 256 big-endian two-byte widths, one for each low byte:
  // 1 + 2 * 256 = 513 bytes, with the width of low byte L at offsets 1 + 2L and 2 + 2L.
  std::string block(513, '\0');
  block[0] = 0x4E;
  block[1 + 2 * 0x2D] = 0x01;  // U+4E2D: 256 + 244 = 500
  block[2 + 2 * 0x2D] = static_cast<char>(0xF4);
  cjk.FCIDWidths = block;
  EXPECT_EQ(cjk.CharWidth(0x4E2D), 500);
  EXPECT_EQ(cjk.CharWidth(0x4E2E), 1000);  // width 0 in the block
  EXPECT_EQ(cjk.CharWidth(0x0041), 1000);  // no block
  // Setting the CJK type is enough to make the font write two-byte codes.
  EXPECT_TRUE(cjk.WritesTwoByteCodes());

  TPDFFont identity(arena, "S");
  // With the identity mapping each UTF-16 unit is written as two big-endian bytes: 'A' becomes 00
  // 41 and U+0416 becomes 04 16.
  identity.EncodingCMap().SetIdentityMapping();
  EXPECT_TRUE(identity.WritesTwoByteCodes());
  EXPECT_TRUE(identity.CharacterExists(0x0416));
  EXPECT_EQ(identity.GetCharacterCodes(u"A\u0416"), std::string("\0A\x04\x16", 4));

  TPDFFont twoByteRange(arena, "T");
  // A single codespace range declared two bytes wide is also enough for two-byte output.
  twoByteRange.EncodingCMap().AddCodespaceRange(0, 0xFFFF, 2);
  EXPECT_TRUE(twoByteRange.WritesTwoByteCodes());
}

TEST(TPDFFont, KerningComparesFullValues) {
  zenta::TPDFStructure arena;
  TPDFFont font(arena, "F");
  EXPECT_FALSE(font.HasKernData());
  font.SetKernAmount(u'A', u'V', 80);
  font.SetKernAmount(u'A', u'V', 90);  // replaces
  ASSERT_EQ(font.KernPairs.size(), 1u);
  // Match packs the left character above the right one: 0x41 * 65536 + 0x56, so full 16-bit
  // characters stay distinct on both sides.
  EXPECT_EQ(font.KernPairs[0].Match, 0x41u * 65536u + 0x56u);
  EXPECT_EQ(font.GetKernAmount(u'A', u'V'), 90);
  EXPECT_EQ(font.GetKernAmount(0x0141, 0x0156), 0);  // no pair of their low bytes stands in
  font.SetKernAmount(0x0141, 0x0156, -20);
  EXPECT_EQ(font.GetKernAmount(0x0141, 0x0156), -20);
  EXPECT_EQ(font.GetKernAmount(u'A', u'V'), 90);
  // The order of the pair matters: V followed by A was never set.
  EXPECT_EQ(font.GetKernAmount(u'V', u'A'), 0);
  EXPECT_TRUE(font.HasKernData());
}

TEST(TPDFFont, SettersOnTheDictionary) {
  zenta::TPDFStructure arena;
  TPDFFont empty(arena, "E");
  // Before NewStandardFont there is no dictionary, so these setters have nothing to write and the
  // font keeps no codes.
  empty.SetEncoding("WinAnsiEncoding");  // no dictionary: nothing
  empty.SetFlags({});
  empty.SetCharWidth(0, 5);
  EXPECT_EQ(empty.GetCharacterCodes(u"A"), "");
  EXPECT_EQ(empty.FontSize(), 0);

  TPDFFont font(arena, "F");
  font.NewStandardFont("Times-Roman", 9);
  font.SetFlags({.Fixed = true});  // a standard font has no descriptor
  EXPECT_EQ(font.FontDict()->FindValueByKeyName("FontDescriptor", false), nullptr);
  // 300 lies past LastChar 255, and 20 lies before FirstChar 24.
  font.SetCharWidth(300, 1);  // outside FirstChar..LastChar: nothing
  font.SetCharWidth(20, 1);
  EXPECT_EQ(font.FontDict()->FindValueByKeyName("Widths", false), nullptr);
  font.SetCharWidth(65, 900);  // the first change writes all widths
  EXPECT_EQ(font.CharWidth(u'A'), 900);
  EXPECT_EQ(font.FontDict()->IntValue("FirstChar", 0), 24);
  EXPECT_EQ(font.FontDict()->IntValue("LastChar", 0), 255);
  // The array covers the whole range 24..255, so code 65 is item 41.
  auto* widths = zenta::PDFCast<zenta::TPDFArray>(font.FontDict()->FindValueByKeyName("Widths", false));
  ASSERT_NE(widths, nullptr);
  ASSERT_EQ(widths->Count(), 232);
  font.SetCharWidth(66, 800);  // later changes go into the array in place
  // The array fetched before the second change already shows it, while code 67 keeps its standard
  // width 667.
  EXPECT_EQ(widths->GetItem(65 - 24)->Output(), "900");
  EXPECT_EQ(widths->GetItem(66 - 24)->Output(), "800");
  EXPECT_EQ(widths->GetItem(67 - 24)->Output(), "667");
  font.SetName("F9");
  EXPECT_EQ(font.FontDict()->StringValue("Name"), "F9");
  EXPECT_EQ(font.GetEncoding(), "");
  EXPECT_EQ(font.FontSize(), 0);
}

TEST(TPDFFont, FixTextByKind) {
  zenta::TPDFStructure arena;
  TPDFFont font(arena, "F");
  font.NewStandardFont("Helvetica", 5);
  // The literal is split because B is a hex digit: written together, \x81B would be read as one
  // escape.
  EXPECT_EQ(font.FixText("A\x01\x81"
                         "B"),
            "AB");  // 1 is below FirstChar, 129 has no width
  font.FFontType = TPDFFontType::ftTrueTypeCID;
  // For a CID TrueType font each byte is widened to two with a zero high byte.
  EXPECT_EQ(font.FixText("AB"), std::string("\0A\0B", 4));
  font.FFontType = TPDFFontType::ftCJK;
  // For CJK a leading byte-order mark, FE FF or FF FE, is removed and the bytes after it are kept
  // in their order; text without a mark gives an empty string.
  EXPECT_EQ(font.FixText("\xFE\xFF\x4E\x2D"), "\x4E\x2D");
  EXPECT_EQ(font.FixText("\xFF\xFE\x2D\x4E"), "\x2D\x4E");
  EXPECT_EQ(font.FixText("AB"), "");
}

TEST(TPDFFont, IdentityFindsOnlyLiveFonts) {
  zenta::TPDFStructure arena;
  uint64_t gone = 0;
  {
    TPDFFont font(arena, "F");
    // The identity is read while the font lives; leaving the scope destroys the font, after which
    // the same value finds nothing.
    gone = font.Identity();
    EXPECT_EQ(TPDFFont::FindByIdentity(gone), &font);
  }
  EXPECT_EQ(TPDFFont::FindByIdentity(gone), nullptr);
  TPDFFont a(arena, "A"), b(arena, "B");
  // Live fonts get different identities, a new font does not take a destroyed font's identity, and
  // 0 matches no font.
  EXPECT_NE(a.Identity(), b.Identity());
  EXPECT_NE(a.Identity(), gone);
  EXPECT_EQ(TPDFFont::FindByIdentity(0), nullptr);
}

// The standard fonts' codes read back as their text by real readers.
TEST(StandardFonts, TextReadsBackThroughRealReaders) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  fonttest::FontPage page;
  TPDFFont helvetica(page.arena, "F1");
  helvetica.NewStandardFont("Helvetica", 5);
  TPDFFont symbol(page.arena, "F2");
  symbol.NewStandardFont("Symbol", 13);
  // Both fonts' codes go into one text object, Helvetica on one line and Symbol 30 units below it,
  // each written as a PDF string literal.
  const std::string content =
      "BT /F1 12 Tf 20 150 Td " +
      fonttest::PDFLiteral(helvetica.GetCharacterCodes(u"Caf\u00E9 \u20AC5 \u2013 \u017Dak")) +
      " Tj /F2 12 Tf 0 -30 Td " + fonttest::PDFLiteral(symbol.GetCharacterCodes(u"\u03B1\u03B2\u03B3")) +
      " Tj ET";
  testenv::ScratchDir dir;
  // The page is written with both fonts; qpdf must accept the file's structure, and pdftotext must
  // return the text as UTF-8.
  page.Write(dir / "std.pdf", content, {&helvetica, &symbol});
  const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "std.pdf").string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto text = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", (dir / "std.pdf").string(), "-"});
  // The expected UTF-8 is split after \xAC and \xBD because the 5 and the a that follow are hex
  // digits and would otherwise extend the escape.
  EXPECT_NE(text.output.find("Caf\xC3\xA9 \xE2\x82\xAC"
                             "5 \xE2\x80\x93 \xC5\xBD"
                             "ak"),
            std::string::npos)
      << text.output;
  // The Symbol bytes must read back as alpha, beta and gamma.
  EXPECT_NE(text.output.find("\xCE\xB1\xCE\xB2\xCE\xB3"), std::string::npos) << text.output;
}

}  // namespace
