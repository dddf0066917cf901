// The predefined CJK fonts and whole OpenType fonts with CFF outlines, on a page read back by
// pdffonts, pdftotext, qpdf and mutool.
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

zenta::TPDFDictionary* Descendant(const TPDFFont& font) {
  auto* list =
      zenta::PDFCast<zenta::TPDFArray>(font.FontDict()->FindValueByKeyName("DescendantFonts", false));
  if (list == nullptr) return nullptr;
  return zenta::PDFCast<zenta::TPDFDictionary>(zenta::PDFCast<zenta::TPDFIndRef>(list->GetItem(0))->Obj());
}

std::string Entry(zenta::TPDFDictionary* dict, const std::string& key) {
  zenta::TPDFObject* value = dict == nullptr ? nullptr : dict->FindValueByKeyName(key, true);
  return value == nullptr ? "" : value->Output();
}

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
    EXPECT_EQ(font.GetCharacterCodes(u"A\u4E2D"), std::string("\0A\x4E\x2D", 4));
  }
  fonttest::FontPage page;
  TPDFFont font(page.arena, "F1");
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
  ASSERT_TRUE(whole.NewOpenTypeFont(nimbus));
  EXPECT_EQ(whole.FFontName, "Nimbus Sans");  // the full name of its name table
  EXPECT_EQ(whole.CharWidth('A'), 667);
  EXPECT_TRUE(whole.WritesTwoByteCodes());
  EXPECT_EQ(Entry(Descendant(whole), "Subtype"), "/CIDFontType0");

  // TrueType outlines make no such font, and no object.
  fonttest::FontPage other;
  TPDFFont refused(other.arena, "F2");
  zenta::TMemoryStream dejavu;
  dejavu.WriteString(testenv::ReadFile(fonttest::kDejaVuSans));
  EXPECT_FALSE(refused.NewOpenTypeFont(dejavu));
  EXPECT_TRUE(other.registered.empty());

  TPDFFont cjk(page.arena, "F3");
  ASSERT_TRUE(cjk.NewCJKFont(1));
  const std::u16string text = u"\u00C9t\u00E9 \u2013 Zo\u00EB";
  std::string hex;
  for (unsigned char c : whole.GetCharacterCodes(text)) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  testenv::ScratchDir dir;
  page.Write(dir / "o.pdf", "BT /F1 24 Tf 20 120 Td <" + hex + "> Tj ET", {&whole, &cjk});
  const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "o.pdf").string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto info = testenv::RunCommand({"mutool", "info", "-F", (dir / "o.pdf").string()});
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const auto listed = testenv::RunCommand({"pdffonts", (dir / "o.pdf").string()});
  EXPECT_NE(listed.output.find("CID Type 0C       Identity-H       yes no  yes"), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("HeiseiKakuGo-W5-UniJIS-UCS2-H"), std::string::npos) << listed.output;
  const auto extracted = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", (dir / "o.pdf").string(), "-"});
  EXPECT_EQ(extracted.output.substr(0, extracted.output.find('\n')), zenta::Utf8FromWide(text))
      << extracted.output;
}

}  // namespace
