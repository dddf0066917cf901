// The other font kinds: predefined CJK fonts, whole OpenType fonts with CFF outlines and Type 3
// fonts drawn from TrueType outlines, on pages read back by pdffonts, pdftotext, pdftoppm, qpdf
// and mutool; fonts filled from the dictionaries of loaded documents; embedded files saved.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/base/WideText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/content/fonts/FontPageWriter.h"
#include "tests/content/fonts/FontTestSupport.h"

namespace {

using zenta::TPDFFont;

// Returns the CIDFont dictionary of a Type0 font, or null when the font dictionary has no
// DescendantFonts array. The first array entry is expected to be an indirect reference, and its
// object is cast to a dictionary.
zenta::TPDFDictionary* Descendant(const TPDFFont& font) {
  auto* list =
      zenta::PDFCast<zenta::TPDFArray>(font.FontDict()->FindValueByKeyName("DescendantFonts", false));
  if (list == nullptr) return nullptr;
  return zenta::PDFCast<zenta::TPDFDictionary>(zenta::PDFCast<zenta::TPDFIndRef>(list->GetItem(0))->Obj());
}

// Writes each byte as two uppercase hex digits, high nibble first, for a <...> string in a content
// stream. For example, the bytes 0x00 0x41 become "0041".
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// Gives the written form of the key's value, or an empty string when the dictionary is null or
// lacks the key. A missing entry then fails the comparison instead of crashing the test.
std::string Entry(zenta::TPDFDictionary* dict, const std::string& key) {
  zenta::TPDFObject* value = dict == nullptr ? nullptr : dict->FindValueByKeyName(key, true);
  return value == nullptr ? "" : value->Output();
}

// For each predefined CJK id, the Type0 name is the CIDFont name plus the CMap suffix, and any
// style suffix goes after both. StemV and Ordering follow the script: 80 and Japan1 for the
// Japanese cases, 140 and Korea1 for the Korean ones.
TEST(CJKFonts, NamesStylesAndWidths) {
  struct Case {
    int id;
    std::string type0Name, cidName, stemV, ordering;
  };
  const Case cases[] = {
      {1, "/HeiseiKakuGo-W5-UniJIS-UCS2-H", "/HeiseiKakuGo-W5", "80", "(Japan1)"},
      {4, "/HeiseiKakuGo-W5-UniJIS-UCS2-H,Italic", "/HeiseiKakuGo-W5,Italic", "80", "(Japan1)"},
      {6, "/HYGoThic-Medium-UniKS-UCS2-H,Bold", "/HYGoThic-Medium,Bold", "140", "(Korea1)"},
      {11, "/HYSMyeongJo-Medium-UniKS-UCS2-H,BoldItalic", "/HYSMyeongJo-Medium,BoldItalic", "140",
       "(Korea1)"},
  };
  // Each case gets a fresh page, so the front of page.registered can only belong to this case's
  // font.
  for (const Case& c : cases) {
    fonttest::FontPage page;
    TPDFFont font(page.arena, "F1");
    ASSERT_TRUE(font.NewCJKFont(c.id));
    EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftCJK);
    EXPECT_TRUE(font.WritesTwoByteCodes());
    EXPECT_EQ(Entry(font.FontDict(), "BaseFont"), c.type0Name);
    zenta::TPDFDictionary* cid = Descendant(font);
    EXPECT_EQ(Entry(cid, "BaseFont"), c.cidName);
    auto* descriptor = zenta::PDFCast<zenta::TPDFDictionary>(cid->FindValueByKeyName("FontDescriptor", true));
    EXPECT_EQ(Entry(descriptor, "StemV"), c.stemV);
    auto* info = zenta::PDFCast<zenta::TPDFDictionary>(cid->FindValueByKeyName("CIDSystemInfo", true));
    EXPECT_EQ(Entry(info, "Ordering"), c.ordering);
    EXPECT_EQ(page.registered.front().second, font.FontDict());  // the Type0 dictionary first
    // Proportional Latin, full-width ideographs, half-width katakana; codes are the UTF-16 units.
    EXPECT_EQ(font.CharWidth('A'), 667);
    EXPECT_EQ(font.CharWidth(' '), 278);
    EXPECT_EQ(font.CharWidth(0x4E2D), 1000);
    EXPECT_EQ(font.CharWidth(0xFF76), 500);
    // Each UTF-16 unit is written as two big-endian bytes, so 'A' becomes 00 41 and U+4E2D becomes
    // 4E 2D. The explicit length 4 is needed because the leading zero byte would otherwise end the
    // literal.
    EXPECT_EQ(font.GetCharacterCodes(u"A\u4E2D"), std::string("\0A\x4E\x2D", 4));
  }
  fonttest::FontPage page;
  TPDFFont font(page.arena, "F1");
  // Ids 17 and 0 lie outside the predefined set. They are refused before any object is registered
  // on the page.
  EXPECT_FALSE(font.NewCJKFont(17));
  EXPECT_FALSE(font.NewCJKFont(0));
  EXPECT_TRUE(page.registered.empty());
}

TEST(OpenTypeFonts, WholeCFFFontsOnAPage) {
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  fonttest::FontPage page;
  TPDFFont whole(page.arena, "F1");
  zenta::TMemoryStream nimbus;
  nimbus.WriteString(testenv::ReadFile(fonttest::kNimbusSans));
  // The font is built from the whole file read into memory, not from a face realized by name.
  ASSERT_TRUE(whole.NewOpenTypeFont(nimbus));
  EXPECT_EQ(whole.FFontName, "Nimbus Sans");  // the full name of its name table
  EXPECT_EQ(whole.CharWidth('A'), 667);
  EXPECT_TRUE(whole.WritesTwoByteCodes());
  // /CIDFontType0 is the CIDFont subtype for CFF outlines.
  EXPECT_EQ(Entry(Descendant(whole), "Subtype"), "/CIDFontType0");

  // TrueType outlines make no such font, and no object.
  fonttest::FontPage other;
  TPDFFont refused(other.arena, "F2");
  zenta::TMemoryStream dejavu;
  dejavu.WriteString(testenv::ReadFile(fonttest::kDejaVuSans));
  // DejaVu Sans has TrueType outlines, so the call fails and the page gets no object.
  EXPECT_FALSE(refused.NewOpenTypeFont(dejavu));
  EXPECT_TRUE(other.registered.empty());

  // The CJK font shares the page so that pdffonts lists both kinds, though the text uses only F1.
  TPDFFont cjk(page.arena, "F3");
  ASSERT_TRUE(cjk.NewCJKFont(1));
  // The text mixes Latin-1 letters with an en dash from General Punctuation. Each must come back
  // through the font's ToUnicode map for pdftotext to return it.
  const std::u16string text = u"\u00C9t\u00E9 \u2013 Zo\u00EB";
  std::string hex;
  // The whole font writes two bytes per character, and the same digit table as Hex turns them into
  // the hex string for Tj.
  for (unsigned char c : whole.GetCharacterCodes(text)) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  testenv::ScratchDir dir;
  // F1 is set at 24 points with the baseline at (20, 120). Both fonts go into the page resources.
  page.Write(dir / "o.pdf", "BT /F1 24 Tf 20 120 Td <" + hex + "> Tj ET", {&whole, &cjk});
  const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "o.pdf").string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto info = testenv::RunCommand({"mutool", "info", "-F", (dir / "o.pdf").string()});
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const auto listed = testenv::RunCommand({"pdffonts", (dir / "o.pdf").string()});
  // The pdffonts row must read: type CID Type 0C, encoding Identity-H, embedded yes, subset no
  // (the whole font), ToUnicode yes. The column spacing must match exactly.
  EXPECT_NE(listed.output.find("CID Type 0C       Identity-H       yes no  yes"), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("HeiseiKakuGo-W5-UniJIS-UCS2-H"), std::string::npos) << listed.output;
  const auto extracted = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", (dir / "o.pdf").string(), "-"});
  // Only the first output line is compared; pdftotext ends the page with more output after it.
  EXPECT_EQ(extracted.output.substr(0, extracted.output.find('\n')), zenta::Utf8FromWide(text))
      << extracted.output;
}

// The Type 3 font keeps one-byte characters at their own codes, A at 65 and é at 233, so FirstChar
// and LastChar span 65..233. Differences names each glyph from its Unicode value. Characters
// outside the subset, such as x, are dropped by GetSubsetString and have width 0.
TEST(Type3Fonts, SlotsNamesAndCodes) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  fonttest::FontPage page;
  TPDFFont font(page.arena, "F1");
  ASSERT_TRUE(font.NewSubsettedFont("DejaVu Sans", 0, u"A\u00E9A", true));
  EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftSubset);
  EXPECT_EQ(font.FirstChar, 65);
  EXPECT_EQ(font.LastChar, 233);
  EXPECT_NE(Entry(font.FontDict(), "Encoding").find("/Differences [ 65 /ZentaPDF0041 233 /ZentaPDF00E9 ]"),
            std::string::npos);
  // The literal is split in two because "\xE9A" would be read as a single hex escape.
  EXPECT_EQ(font.GetSubsetString(u"\u00E9xA"),
            "\xE9"
            "A");
  EXPECT_EQ(font.GetCharacterCodes(u"A\u00E9"), "A\xE9");
  EXPECT_EQ(font.CharWidth('A'), 684);
  EXPECT_EQ(font.CharWidth('B'), 0);
  auto* toUnicode = zenta::PDFCast<zenta::TPDFStream>(font.FontDict()->FindValueByKeyName("ToUnicode", true));
  ASSERT_NE(toUnicode, nullptr);
  // The ToUnicode map lists one bfchar line per code, so both codes map back to their characters.
  EXPECT_NE(toUnicode->GetDecodedStream().find("2 beginbfchar\n<41> <0041>\n<E9> <00E9>\nendbfchar\n"),
            std::string::npos);

  // Characters beyond one byte take the highest free codes.
  TPDFFont wide(page.arena, "F2");
  // With the last argument false, characters above 0xFF take codes from the top down: here Д gets
  // 0xFE and Ж gets 0xFF. The FontMatrix is the identity.
  ASSERT_TRUE(wide.NewSubsettedFont("DejaVu Sans", 0, u"\u0416\u0414", false));
  EXPECT_EQ(wide.GetSubsetString(u"\u0414\u0416"), "\xFE\xFF");
  EXPECT_EQ(Entry(wide.FontDict(), "FontMatrix"), "[ 1 0 0 1 0 0 ]");
  // Not a subset: the text in the ANSI code page.
  EXPECT_EQ(TPDFFont(page.arena, "F3").GetSubsetString(u"A\u00E9"), "A\xE9");

  // CFF outlines give no Type 3 font, and no object.
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  fonttest::FontPage other;
  TPDFFont cff(other.arena, "F4");
  // Nimbus Sans has CFF outlines, so the call fails and the other page stays empty.
  EXPECT_FALSE(cff.NewSubsettedFont("Nimbus Sans", 0, u"AB", true));
  EXPECT_TRUE(other.registered.empty());
}

// The Type 3 glyphs look like the TrueType font they are drawn from: the same text in both,
// rendered by pdftoppm, differs in few pixels; pdftotext reads both lines.
TEST(Type3Fonts, GlyphsLookLikeTheirFace) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  // The text has ascenders, a descender, an accented letter, symbols and a space. This gives the
  // two renderings enough different shapes to compare.
  const std::u16string text = u"Rag\u00E9 &Q8@%";
  fonttest::FontPage page;
  TPDFFont drawn(page.arena, "F1");
  ASSERT_TRUE(drawn.NewSubsettedFont("DejaVu Sans", 0, text, true));
  TPDFFont face(page.arena, "F2");
  face.FCompress = true;
  ASSERT_TRUE(face.NewTrueTypeFont("DejaVu Sans", true, false, false));
  testenv::ScratchDir dir;
  // Both lines are set at 40 points from x = 10. The Type 3 baseline is at y = 120 and the
  // TrueType baseline at y = 30.
  page.Write(dir / "t.pdf",
             "BT /F1 40 Tf 10 120 Td <" + Hex(drawn.GetCharacterCodes(text)) +
                 "> Tj ET BT /F2 40 Tf 10 30 Td <" + Hex(face.GetCharacterCodes(text)) + "> Tj ET",
             {&drawn, &face});
  const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "t.pdf").string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto info = testenv::RunCommand({"mutool", "info", "-F", (dir / "t.pdf").string()});
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const auto extracted = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", (dir / "t.pdf").string(), "-"});
  const std::string line = zenta::Utf8FromWide(text);
  EXPECT_EQ(extracted.output.substr(0, extracted.output.find('\n')), line) << extracted.output;
  // A gray render at 72 dpi maps one pixel to one point of the 400 by 200 page, and -singlefile
  // names the output t.pgm.
  testenv::RunCommand(
      {"pdftoppm", "-gray", "-r", "72", "-singlefile", (dir / "t.pdf").string(), (dir / "t").string()});
  const std::string pgm = testenv::ReadFile(dir / "t.pgm");
  // The pixel data begins after the maxval line "255\n". The size line before it reads "400 200",
  // so the first match is the maxval.
  const size_t pixels = pgm.find("255\n") + 4;
  // 400 by 200 pixels at one byte each gives 80000 bytes after the header.
  ASSERT_EQ(pgm.size() - pixels, 400u * 200u);
  // Rows 90 points apart: the Type 3 line at 120 and the TrueType line at 30.
  int dark = 0, differing = 0;
  // The band y = 20..79 covers the TrueType line from descenders to accent tops. The row 90 points
  // higher covers the same part of the Type 3 line. PGM rows count from the top, so point y is row
  // 200 - y; for example, y = 30 is row 170.
  for (int y = 20; y < 80; ++y) {
    for (int x = 0; x < 400; ++x) {
      const int top = static_cast<uint8_t>(pgm[pixels + static_cast<size_t>((200 - (y + 90)) * 400 + x)]);
      const int bottom = static_cast<uint8_t>(pgm[pixels + static_cast<size_t>((200 - y) * 400 + x)]);
      // Dark pixels are counted on the TrueType line only, as the measure of how much ink there is
      // to compare.
      if (bottom < 128) ++dark;
      // A pixel counts as differing only when the gray levels differ by more than 96 of 255, which
      // ignores small antialiasing changes.
      if (std::abs(top - bottom) > 96) ++differing;
    }
  }
  // More than 1000 dark pixels shows that the reference line was drawn. Differing pixels must stay
  // below 2% of that ink.
  EXPECT_GT(dark, 1000);
  EXPECT_LT(differing, dark / 50) << dark;
}

// The font's objects made again from its dictionary, as a loaded document holds it.
TEST(LoadedFonts, MadeFontsReadBack) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  fonttest::FontPage page;
  // The text has German letters, a Cyrillic letter and the euro sign, so the subset needs two-byte
  // codes.
  const std::u16string text = u"Gr\u00FC\u00DFe \u0416\u20AC";
  TPDFFont trueType(page.arena, "F1");
  ASSERT_TRUE(trueType.NewSubsettedTrueTypeFont("DejaVu Sans", text, 0));
  TPDFFont cff(page.arena, "F2");
  // The Nimbus text leaves out Ж, and the same text is used to read this font back below.
  ASSERT_TRUE(cff.NewSubsettedTrueTypeFont("Nimbus Sans", u"Gr\u00FC\u00DFe \u20AC", 0));
  TPDFFont simple(page.arena, "F3");
  // The simple font is checked below with Cyrillic and Latin text.
  ASSERT_TRUE(simple.NewTrueTypeFont("DejaVu Sans {1251}", false, false, false));
  struct Case {
    TPDFFont* made;
    std::u16string text;
    zenta::TPDFFontType type;
  };
  const Case cases[] = {
      {&trueType, text, zenta::TPDFFontType::ftTrueTypeCID},
      {&cff, u"Gr\u00FC\u00DFe \u20AC", zenta::TPDFFontType::ftType1CID},
      {&simple, u"\u0416\u0436 Ab", zenta::TPDFFontType::ftTrueTypeRef},
  };
  for (const Case& c : cases) {
    TPDFFont loaded(page.arena, "L");
    // The loaded font is rebuilt only from the dictionary the made font registered, reached
    // through its indirect reference.
    loaded.PopulateFromIndRef(c.made->IndRef());
    EXPECT_EQ(loaded.FFontType, c.type) << c.made->FFontName;
    // Only the first six characters of the names are compared.
    EXPECT_EQ(loaded.FFontName.substr(0, 6), c.made->FFontName.substr(0, 6));
    // Codes are compared for the whole text, and widths for every UTF-16 unit, against the font
    // that was made.
    EXPECT_EQ(loaded.GetCharacterCodes(c.text), c.made->GetCharacterCodes(c.text)) << c.made->FFontName;
    for (char16_t unit : c.text)
      EXPECT_EQ(loaded.CharWidth(unit), c.made->CharWidth(unit)) << c.made->FFontName << " " << int{unit};
    EXPECT_EQ(loaded.FAscent, c.made->FAscent) << c.made->FFontName;
  }
}

TEST(LoadedFonts, StandardNamesDamagedDictionariesAndSavedFiles) {
  fonttest::FontPage page;
  // Each object added gets the next number from 1000 up. It is registered on the page under that
  // number and reached through a new indirect reference.
  int next = 1000;
  auto add = [&](const std::string& text) {
    page.registered.emplace_back(next, page.arena.Decode(text));
    return page.arena.NewIndirectRef(next++, 0);
  };
  TPDFFont arial(page.arena, "F1");
  // The /Arial,Bold name takes the standard Helvetica-Bold metrics: A is 722 wide and the ascent
  // is 718.
  arial.PopulateFromIndRef(add("<< /Type /Font /Subtype /Type1 /BaseFont /Arial,Bold >>"));
  EXPECT_EQ(arial.FFontType, zenta::TPDFFontType::ftStandard);
  EXPECT_EQ(arial.CharWidth('A'), 722);  // Helvetica-Bold
  EXPECT_EQ(arial.FAscent, 718);
  TPDFFont part(page.arena, "F2");
  // "ial" is only a part of a standard name, so the font stays a plain Type1 font.
  part.PopulateFromIndRef(add("<< /Type /Font /Subtype /Type1 /BaseFont /ial >>"));
  EXPECT_EQ(part.FFontType, zenta::TPDFFontType::ftType1);  // a part of a name is none

  // Counts and codes from the file stay bounded.
  TPDFFont hostile(page.arena, "F3");
  // The codespace covers all four-byte codes, and the first bfrange spans all of them. The second
  // range, codes 0..5, lists only two targets, B and C.
  auto* toUnicode = page.arena.NewStream(
      "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
      "2 beginbfrange <00000000> <FFFFFFFF> <0041> <0000> <0005> [<0042> <0043>] endbfrange",
      false);
  page.registered.emplace_back(next, toUnicode);
  const std::string toUnicodeRef = std::to_string(next++) + " 0 R";
  // The /W array holds a range over every 32-bit CID, a CID above 65535, a list, a name where a
  // number belongs, and an out-of-range FirstChar.
  hostile.PopulateFromIndRef(
      add("<< /Type /Font /Subtype /Type0 /ToUnicode " + toUnicodeRef +
          " /DescendantFonts [<< /Subtype /CIDFontType2 /W [0 4294967295 500 70000 [1 2] "
          "5 [7 8] /x 9 9 9] /FirstChar 100000 >>] >>"));
  EXPECT_EQ(hostile.FFontType, zenta::TPDFFontType::ftTrueTypeCID);
  // The width table is clipped to 65536 entries, one per two-byte CID.
  EXPECT_EQ(hostile.Widths.size(), 65536u);
  EXPECT_EQ(hostile.Widths[9], 500);  // the walk ends at a CID beyond two bytes
  // 'C' exists because the array form of the second bfrange maps code 1 to it.
  EXPECT_TRUE(hostile.CharacterExists(u'C'));
  TPDFFont none(page.arena, "F4");
  // An array where a font dictionary belongs leaves the font with no dictionary.
  none.PopulateFromIndRef(add("[1 2 3]"));
  EXPECT_EQ(none.FontDict(), nullptr);

  // The embedded file, decoded, as it was; a font without one writes nothing.
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  testenv::ScratchDir dir;
  TPDFFont embedded(page.arena, "F5");
  embedded.FCompress = true;
  ASSERT_TRUE(embedded.NewTrueTypeFont("DejaVu Sans", true, false, false));
  // The saved file is the decoded font program, so it equals the source file byte for byte even
  // though the stream was compressed.
  EXPECT_TRUE(embedded.SaveToFile(zenta::WideFromPath(dir / "f.ttf")));
  EXPECT_EQ(testenv::ReadFile(dir / "f.ttf"), testenv::ReadFile(fonttest::kDejaVuSans));
  TPDFFont standard(page.arena, "F6");
  standard.NewStandardFont("Helvetica", 5);
  // A standard font has no embedded program, so nothing is saved and no file is created.
  EXPECT_FALSE(standard.SaveToFile(zenta::WideFromPath(dir / "s.ttf")));
  EXPECT_FALSE(std::filesystem::exists(dir / "s.ttf"));
  // A path into a directory that does not exist makes the save fail.
  EXPECT_FALSE(embedded.SaveToFile(zenta::WideFromPath(dir / "missing" / "f.ttf")));
}

}  // namespace
