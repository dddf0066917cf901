/*
 * Checks the built-in font tables against fixed expectations. It covers the Latin glyph table
 * (names, codes in four encodings, Unicode values, widths in twelve fonts), the Symbol and
 * ZapfDingbats widths with Symbol's Unicode map, the metrics rows of the standard fonts, and the
 * code page tables. Count and Glyph are lookups over the Latin table. ParseDifferences and
 * UnicodeOfName turn a /Differences string back into code and character pairs, so each code page's
 * list can be checked against that page's own 256-character table.
 */
#include "engine/content/fonts/FontDataTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

#include "engine/filters/GlyphNames.h"

using namespace zenta;

namespace {

// The number of glyphs that have a code in the encoding, where a negative code marks a glyph
// absent from it. The codes are indexed by the enum's value.
int Count(TLatinEncoding encoding) {
  const auto glyphs = LatinGlyphs();
  return static_cast<int>(std::count_if(glyphs.begin(), glyphs.end(), [&](const TLatinGlyph& g) {
    return g.Codes[static_cast<size_t>(encoding)] >= 0;
  }));
}

// A linear search by name that throws when the name is missing, so a typo fails the test instead
// of yielding a bad reference.
const TLatinGlyph& Glyph(std::string_view name) {
  for (const auto& g : LatinGlyphs()) {
    if (g.Name == name) return g;
  }
  throw std::runtime_error("no glyph " + std::string(name));
}

TEST(LatinGlyphTable, HoldsTheStandardNamesWithTheirCodeCounts) {
  const auto glyphs = LatinGlyphs();
  // The glyph table must hold exactly the standard names, in the same order.
  ASSERT_EQ(glyphs.size(), 229u);
  const auto names = StandardGlyphNames();
  ASSERT_EQ(names.size(), glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].Name, names[i]);
  EXPECT_EQ(Count(TLatinEncoding::leStandard), 149);
  EXPECT_EQ(Count(TLatinEncoding::leMacRoman), 207);
  EXPECT_EQ(Count(TLatinEncoding::leWinAnsi), 216);
  // PDFDoc gives a code to every one of the 229 glyphs, while the other encodings leave some out.
  EXPECT_EQ(Count(TLatinEncoding::lePDFDoc), 229);
  // Within any one encoding no code belongs to two glyphs, every code fits in a byte, and WinAnsi
  // codes never fall below 32.
  for (auto encoding : {TLatinEncoding::leStandard, TLatinEncoding::leMacRoman, TLatinEncoding::leWinAnsi,
                        TLatinEncoding::lePDFDoc}) {
    std::set<int> codes;
    for (const auto& g : glyphs) {
      const int code = g.Codes[static_cast<size_t>(encoding)];
      if (code < 0) continue;
      EXPECT_TRUE(codes.insert(code).second) << "code " << code << " given twice";
      EXPECT_LE(code, 255);
      if (encoding == TLatinEncoding::leWinAnsi) {
        EXPECT_GE(code, 32);
      }
    }
  }
}

TEST(LatinGlyphTable, TellingRows) {
  struct Row {
    std::string_view name;
    uint16_t unicode;
    std::vector<int> codes, widths;
  };
  // Each codes vector is g.Codes in index order, with -1 where the glyph has none. Each widths
  // vector lists fonts 1 to 12, and fonts 1 to 4 are all 600.
  const Row rows[] = {
      {"A", 0x41, {65, 65, 65, 65}, {600, 600, 600, 600, 667, 722, 722, 667, 722, 722, 611, 667}},
      {"AE", 0xC6, {225, 174, 198, 198}, {600, 600, 600, 600, 1000, 1000, 1000, 1000, 889, 1000, 889, 944}},
      {"Euro", 0x20AC, {-1, -1, 128, 160}, {600, 600, 600, 600, 556, 556, 556, 556, 500, 500, 500, 500}},
      {"a", 0x61, {97, 97, 97, 97}, {600, 600, 600, 600, 556, 556, 556, 556, 444, 500, 500, 500}},
      {"space", 0x20, {32, 32, 32, 32}, {600, 600, 600, 600, 278, 278, 278, 278, 250, 250, 250, 250}},
      {"zero", 0x30, {48, 48, 48, 48}, {600, 600, 600, 600, 556, 556, 556, 556, 500, 500, 500, 500}},
      {"minus", 0x2D, {-1, -1, -1, 138}, {600, 600, 600, 600, 584, 584, 584, 584, 564, 570, 675, 606}},
      {"currency", 0xA4, {168, 219, 164, 164}, {600, 600, 600, 600, 556, 556, 556, 556, 500, 500, 500, 500}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto& g = Glyph(row.name);
    EXPECT_EQ(g.Unicode, row.unicode);
    EXPECT_EQ(std::vector<int>(g.Codes, g.Codes + 4), row.codes);
    std::vector<int> widths;
    // Font numbers run from 1 to 12.
    for (int font = 1; font <= 12; ++font) widths.push_back(LatinGlyphWidth(g, font));
    EXPECT_EQ(widths, row.widths);
  }
  // A font number outside 1..12 (0 or 13 here) gives width 0 rather than failing.
  EXPECT_EQ(LatinGlyphWidth(Glyph("A"), 0), 0);
  EXPECT_EQ(LatinGlyphWidth(Glyph("A"), 13), 0);
}

TEST(LatinGlyphTable, CourierIsMonospacedAndUnicodeValuesMatchTheGlyphList) {
  for (const auto& g : LatinGlyphs()) {
    for (int font = 1; font <= 4; ++font) EXPECT_EQ(LatinGlyphWidth(g, font), 600) << g.Name;
    // The table gives minus U+002D, which differs from the glyph list, so the glyph is skipped.
    if (g.Name == "minus") continue;  // U+002D, like the hyphen
    // The table must give mu U+00B5, whatever the glyph list says for that name.
    if (g.Name == "mu") {
      EXPECT_EQ(g.Unicode, 0xB5);
      continue;
    }
    EXPECT_EQ(g.Unicode, GlyphNameToUnicode(g.Name)) << g.Name;
  }
  // WinAnsi 45 is the hyphen: the lower code of the two glyphs with U+002D.
  EXPECT_EQ(LatinGlyphOfCode(TLatinEncoding::leWinAnsi, 45)->Name, "hyphen");
  // A MacRoman code looked up back to its glyph.
  EXPECT_EQ(LatinGlyphOfCode(TLatinEncoding::leMacRoman, 0xDB)->Name, "currency");
  // A code that WinAnsi leaves undefined has no glyph and yields nullptr.
  EXPECT_EQ(LatinGlyphOfCode(TLatinEncoding::leWinAnsi, 0x81), nullptr);
}

TEST(BuiltInFontTables, SymbolAndZapfDingbats) {
  const auto symbol = SymbolWidths();
  const auto dingbats = ZapfDingbatsWidths();
  // Both width tables hold 223 entries, indexed by the code minus kFirstBuiltInCode.
  ASSERT_EQ(symbol.size(), 223u);
  ASSERT_EQ(dingbats.size(), 223u);
  EXPECT_EQ(std::vector<int>(symbol.begin(), symbol.begin() + 5),
            (std::vector<int>{250, 333, 713, 500, 549}));
  EXPECT_EQ(std::vector<int>(dingbats.begin(), dingbats.begin() + 5),
            (std::vector<int>{278, 974, 961, 974, 980}));
  EXPECT_EQ(symbol[0xA0 - kFirstBuiltInCode], 750) << "the Euro";
  // Width 0 marks a code the font does not use.
  EXPECT_EQ(symbol[0x7F - kFirstBuiltInCode], 0) << "an unused code";

  const auto map = SymbolMap();
  ASSERT_EQ(map.size(), 189u);
  // A linear search of the map that gives the code for a Unicode value, or -1 when the value is
  // not mapped.
  auto code = [&](uint16_t unicode) {
    for (const auto& pair : map) {
      if (pair.Unicode == unicode) return static_cast<int>(pair.Code);
    }
    return -1;
  };
  EXPECT_EQ(code(0x0391), 65);
  EXPECT_EQ(code(0x03B1), 97);
  EXPECT_EQ(code(0x20AC), 160);
  EXPECT_EQ(code(0x0020), 32);
  // Every private-use value in this range must map to a code, and the next one must not.
  for (uint16_t u = 0xF8E5; u <= 0xF8FE; ++u) EXPECT_GT(code(u), 0) << std::hex << u;
  EXPECT_EQ(code(0xF8FF), -1) << "no apple";
  // No code appears twice in the map, and every mapped code has a nonzero width, so the map never
  // points at an unused code.
  std::set<int> codes;
  for (const auto& pair : map) {
    EXPECT_TRUE(codes.insert(pair.Code).second) << int(pair.Code);
    EXPECT_GT(symbol[pair.Code - kFirstBuiltInCode], 0) << int(pair.Code);
  }
}

TEST(StandardFontMetricsTable, RowsByFontIndex) {
  // Valid indices run from 1 to 14, so 0 and 15 give nullptr.
  EXPECT_EQ(StandardFontMetrics(0), nullptr);
  EXPECT_EQ(StandardFontMetrics(15), nullptr);
  const auto* helvetica = StandardFontMetrics(5);
  ASSERT_NE(helvetica, nullptr);
  EXPECT_EQ(helvetica->BaseFont, "Helvetica");
  EXPECT_EQ(helvetica->Ascent, 718);
  EXPECT_EQ(helvetica->Descent, -207);
  EXPECT_EQ(helvetica->Left, -166);
  EXPECT_EQ(helvetica->Top, 931);
  const auto* courierBold = StandardFontMetrics(2);
  EXPECT_EQ(courierBold->Left, -113);
  EXPECT_EQ(courierBold->Right, 749);
  const auto* symbol = StandardFontMetrics(13);
  const auto* dingbats = StandardFontMetrics(14);
  EXPECT_EQ(dingbats->BaseFont, "ZapfDingbats");
  // Symbol and ZapfDingbats must share their bounding box, ascent and descent.
  EXPECT_EQ(
      std::tie(symbol->Left, symbol->Bottom, symbol->Right, symbol->Top, symbol->Ascent, symbol->Descent),
      std::tie(dingbats->Left, dingbats->Bottom, dingbats->Right, dingbats->Top, dingbats->Ascent,
               dingbats->Descent));
  EXPECT_EQ(StandardFontMetrics(9)->Descent, -217);
}

// A /Differences text as (code, glyph name) pairs.
std::vector<std::pair<int, std::string>> ParseDifferences(std::string_view text) {
  // Code starts at 0. A number sets it, and each /name takes the current code and then increments
  // it. For example, "221 /Uhorn /tildecomb" yields (221, Uhorn) and (222, tildecomb).
  std::vector<std::pair<int, std::string>> entries;
  int code = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '/') {
      // A name ends at a space or ']'. If neither follows, find returns npos, substr takes the
      // rest, and setting i to npos ends the loop.
      const size_t end = text.find_first_of(" ]", i);
      entries.emplace_back(code++, std::string(text.substr(i + 1, end - i - 1)));
      i = end;
    } else if (text[i] >= '0' && text[i] <= '9') {
      // from_chars reads the whole run of digits into code, and i moves to just past it.
      const auto result = std::from_chars(text.data() + i, text.data() + text.size(), code);
      i = static_cast<size_t>(result.ptr - text.data());
    } else {
      // Spaces and brackets are skipped one at a time.
      ++i;
    }
  }
  return entries;
}

uint16_t UnicodeOfName(const std::string& name) {
  // A seven-character "uni" name carries its value as four hex digits. Any other name goes through
  // the glyph list.
  if (name.size() == 7 && name.starts_with("uni"))
    return static_cast<uint16_t>(std::stoul(name.substr(3), nullptr, 16));
  return static_cast<uint16_t>(GlyphNameToUnicode(name));
}

TEST(CodePageTables, DifferencesGivenVerbatim) {
  // Each list must match these strings exactly.
  EXPECT_EQ(CodePageDifferences(1252),
            "[ 128 /Euro 142 /Zcaron 149 /bullet 153 /trademark 158 /zcaron 160 /space ]");
  EXPECT_EQ(
      CodePageDifferences(1254),
      "[ 128 /Euro 149 /bullet 153 /trademark 160 /space 208 /Gbreve 221 /Idotaccent /Scedilla 240 /gbreve "
      "253 /dotlessi /scedilla ]");
  EXPECT_EQ(CodePageDifferences(1258),
            "[ 128 /Euro 149 /bullet 153 /trademark 160 /space 195 /Abreve 204 /gravecomb 208 /Dcroat 210 "
            "/hookabovecomb 213 /Ohorn 221 /Uhorn /tildecomb 227 /abreve 236 /acutecomb 240 /dcroat 242 "
            "/dotbelowcomb 245 /ohorn 253 /uhorn /dong ]");
  // A code page with no single-byte table here (932, or 0) gives an empty list.
  EXPECT_EQ(CodePageDifferences(932), "");
  EXPECT_EQ(CodePageDifferences(0), "");
}

// Every list names, through the glyph list, the code page's own character at each code it
// gives; the WinAnsi-like lists give every code whose character differs from WinAnsi.
TEST(CodePageTables, EveryDifferencesNameIsTheCodePagesCharacter) {
  const auto winAnsi = CodePageCharacters(1252);
  ASSERT_EQ(winAnsi.size(), 256u);
  // The code pages checked here.
  for (int codePage : {1251, 1252, 1253, 1254, 1255, 1257, 1258, 437, 850, 852, 1250, 1256, 874}) {
    SCOPED_TRACE(codePage);
    const auto characters = CodePageCharacters(codePage);
    ASSERT_EQ(characters.size(), 256u);
    const auto entries = ParseDifferences(CodePageDifferences(codePage));
    ASSERT_FALSE(entries.empty());
    std::set<int> listed;
    for (const auto& [code, name] : entries) {
      // Every listed code lies in the upper half, 128 to 255.
      ASSERT_GE(code, 128);
      ASSERT_LE(code, 255);
      listed.insert(code);
      const char16_t own = characters[static_cast<size_t>(code)];
      // A code the page leaves undefined (0) and the no-break space are both listed as space, and
      // the soft hyphen as hyphen. Every other name must resolve to the page's own character.
      if (own == 0) {
        EXPECT_EQ(name, "space") << code;
      } else if (own == 0xA0) {
        EXPECT_EQ(name, "space");
      } else if (own == 0xAD) {
        EXPECT_EQ(name, "hyphen");
      } else {
        EXPECT_EQ(UnicodeOfName(name), own) << code << " /" << name;
      }
    }
    // Code pages from 1251 up, except 1250 and 1256, list only the codes that differ from WinAnsi.
    // Their lists hold 60 to 99 entries, apart from the shorter lists of 1252, 1254 and 1258. The
    // other code pages list the whole upper half: 128 entries from 128, or 95 from 161 for 874.
    const bool winAnsiLike = codePage >= 1251 && codePage != 1256 && codePage != 1250;
    if (winAnsiLike) {
      EXPECT_TRUE((entries.size() >= 60 && entries.size() <= 99) || codePage == 1252 || codePage == 1254 ||
                  codePage == 1258)
          << entries.size();
      for (int code = 128; code < 256; ++code) {
        const char16_t own = characters[static_cast<size_t>(code)];
        // Any defined character that differs from WinAnsi's at the same code must be in the list.
        if (own != 0 && own != winAnsi[static_cast<size_t>(code)]) {
          EXPECT_TRUE(listed.count(code)) << code;
        }
      }
    } else {
      EXPECT_EQ(entries.front().first, codePage == 874 ? 161 : 128);
      EXPECT_EQ(entries.back().first, 255);
      EXPECT_EQ(entries.size(), codePage == 874 ? 95u : 128u);
    }
  }
  EXPECT_EQ(ParseDifferences(CodePageDifferences(874)).front().second, "kokaithai");
  EXPECT_EQ(ParseDifferences(CodePageDifferences(437)).front().second, "Ccedilla");
  const auto boxes = ParseDifferences(CodePageDifferences(850));
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](auto& e) { return e.second == "SF100000"; }));
  // In 1251, every name at 0xC0 and above is an afii name.
  const auto cyrillic = ParseDifferences(CodePageDifferences(1251));
  EXPECT_TRUE(std::all_of(cyrillic.begin(), cyrillic.end(),
                          [](auto& e) { return e.first < 0xC0 || e.second.starts_with("afii"); }));
}

TEST(CodePageTables, CharactersAndCharsets) {
  // Each table has 256 entries, indexed by code, with 0 for an undefined code.
  EXPECT_EQ(CodePageCharacters(1251)[0xC0], u'\u0410');
  EXPECT_EQ(CodePageCharacters(1252)[0x80], u'\u20AC');
  EXPECT_EQ(CodePageCharacters(1252)[0x81], 0) << "undefined";
  EXPECT_EQ(CodePageCharacters(437)[0xB3], u'\u2502');
  EXPECT_EQ(CodePageCharacters(1250)[0x41], u'A');
  // A code page without a single-byte table gives an empty vector.
  EXPECT_TRUE(CodePageCharacters(932).empty());
  EXPECT_TRUE(CodePageCharacters(0).empty());
  struct Case {
    int codePage, charset;
  };
  // The charset number for each code page; unknown ones (0, 65001, -1) give 1.
  for (const auto& c : {Case{1252, 0}, Case{1250, 238}, Case{1251, 204}, Case{932, 128}, Case{850, 255},
                        Case{1361, 130}, Case{874, 222}, Case{0, 1}, Case{65001, 1}, Case{-1, 1}}) {
    EXPECT_EQ(CodePageCharset(c.codePage), c.charset) << c.codePage;
  }
}

}  // namespace
