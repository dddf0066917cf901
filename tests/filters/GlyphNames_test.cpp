/*
 * Checks glyph-name lookups. GlyphNameToUnicode is run over probe names and the full glyph list,
 * and StandardGlyphNames is checked for its order and for StandardGlyphNameIndex. The standard
 * names must also supply every printable PDFDocEncoding character from PDFDocEncodingTable. A
 * missing name yields 0 from GlyphNameToUnicode and -1 from StandardGlyphNameIndex.
 */
#include "engine/filters/GlyphNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/filters/PDFTextString.h"

namespace zenta {
namespace {

using namespace std::literals;

TEST(GlyphNamesTest, NameToUnicode) {
  struct Case {
    std::string_view name;
    int unicode;
  };
  // Misses include "uni0041", which is not parsed as a code, and names that sort around the list's
  // ends. "Euro " and "Euro\0" miss because the whole view's length takes part in the match.
  const Case cases[] = {
      {"Euro", 0x20AC},
      {"bullet", 0x2022},
      {"dalethatafpatah", 0x05D3} /* first of two values */,
      {"A", 0x0041},
      {"zero", 0x0030},
      {"zukatakana", 0x30BA} /* last entry */,
      {"Delta", 0x2206},
      {"afii10017", 0x0410},
      {"Acute", 0xF6C9},
      {"uni0041", 0},
      {"{", 0},
      {"[", 0},
      {"", 0},
      {"EURO", 0} /* case matters */,
      {"Eur", 0},
      {"Euro "sv, 0},
      {"Euro\0"sv, 0},
      {"\xFF", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphNameToUnicode(c.name), c.unicode) << std::string(c.name);
}

// Lookups rely on the list being strictly in byte order; each of its names must be found again.
TEST(GlyphNamesTest, GlyphListIsCompleteAndSearchable) {
  const auto list = GlyphNameList();
  ASSERT_EQ(list.size(), 4281u);
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) {
      // Strictly increasing, so there are no duplicates, which the search needs to find each name
      // again.
      ASSERT_LT(list[i - 1].Name, list[i].Name) << i;
    }
    ASSERT_FALSE(list[i].Name.empty());
    ASSERT_TRUE(list[i].Name[0] >= 'A' && list[i].Name[0] <= 'z') << list[i].Name;
    ASSERT_EQ(GlyphNameToUnicode(list[i].Name), list[i].Unicode) << list[i].Name;
  }
}

TEST(GlyphNamesTest, StandardNames) {
  const auto names = StandardGlyphNames();
  ASSERT_EQ(names.size(), 229u);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(names[1], "AE");
  EXPECT_EQ(names[2], "Aacute");
  EXPECT_EQ(names[226], "z");
  EXPECT_EQ(names[227], "zcaron");
  EXPECT_EQ(names[228], "zero");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      ASSERT_LT(names[i - 1], names[i]) << i;
    }
    EXPECT_EQ(StandardGlyphNameIndex(names[i]), static_cast<int>(i));
    EXPECT_NE(GlyphNameToUnicode(names[i]), 0) << names[i];  // every standard name has a character
  }
  // The index is case-sensitive: "Aacute" sorts before "aacute" because uppercase bytes are lower.
  EXPECT_GT(StandardGlyphNameIndex("aacute"), StandardGlyphNameIndex("Aacute"));
  EXPECT_GE(StandardGlyphNameIndex("Aacute"), 0);
  EXPECT_EQ(StandardGlyphNameIndex("AACUTE"), -1);
  EXPECT_EQ(StandardGlyphNameIndex("alpha"), -1);
  EXPECT_EQ(StandardGlyphNameIndex(""), -1);
}

// The standard Latin set covers every printable character PDFDocEncoding can write.
TEST(GlyphNamesTest, StandardNamesCoverPDFDocEncoding) {
  std::u16string covered;
  for (auto name : StandardGlyphNames()) covered += static_cast<char16_t>(GlyphNameToUnicode(name));
  // Starts at 0x18 to skip control codes; 0x7F, 0x9F and 0xAD are the undefined codes (0xFFFD in
  // the table).
  for (int code = 0x18; code < 256; ++code) {
    const char16_t c = PDFDocEncodingTable()[code];
    if (code == 0x7F || code == 0x9F || code == 0xAD) continue;
    EXPECT_NE(covered.find(c), std::u16string::npos) << std::hex << code;
  }
}

}  // namespace
}  // namespace zenta
