// Installed fonts measured by the reader against HarfBuzz (glyphs and advances, kerning off) and
// fontTools (glyph names, kerning pairs, the tables behind the metrics).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "engine/base/UnicodeCodec.h"
#include "engine/base/UnicodeConversion.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "tests/content/fonts/FontTestSupport.h"

using namespace zenta;
using fonttest::Int;

namespace {

// Latin, Latin-1, Greek, Cyrillic, a few signs of the code pages and characters beyond U+FFFF.
std::u32string SampleCharacters() {
  // Printable ASCII comes first, then Latin-1, the Greek and Cyrillic blocks, and a few extra
  // characters.
  std::u32string text;
  for (char32_t c = 0x20; c < 0x7F; ++c) text += c;
  for (char32_t c = 0xA0; c <= 0xFF; ++c) {
    // HarfBuzz hides the soft hyphen as a default-ignorable, and shows a missing no-break space
    // as the space: its own rules, not the font's.
    if (c != 0xAD && c != 0xA0) text += c;
  }
  for (char32_t c = 0x391; c <= 0x3C9; ++c) text += c;
  for (char32_t c = 0x410; c <= 0x44F; ++c) text += c;
  text += U"\u20AC\u2013\u2014\u201C\u201D\u2022\u2122\u0152\u0160\u017D\u0131\u011F";
  text += U"\u4E2D\u6587\u5B57\u9AD4\u6E2C\u8A66\u3002\uFF01";  // Chinese and fullwidth forms
  text += U"\U00010300\U00010301\U0001D400\U0001F600";  // beyond U+FFFF: through (3,10) where there is one
  return text;
}

// One code point encoded as UTF-8.
std::string Utf8(char32_t c) {
  std::string out;
  AppendUTF8(out, c);
  return out;
}

struct Shaped {
  // -1 stays for a line where hb-shape did not return exactly one glyph, so comparing against it
  // fails.
  int glyph = -1;
  int advance = 0;  // font units
};

// One hb-shape line per character, kerning and ligatures off.
std::vector<Shaped> ShapeEach(const std::filesystem::path& font, unsigned face,
                              const std::u32string& characters) {
  testenv::ScratchDir dir;
  std::string lines;
  // Each character goes on its own line, so hb-shape shapes it alone and returns one JSON line for
  // it.
  for (char32_t c : characters) lines += (c == U' ' ? std::string(" ") : Utf8(c)) + "\n";
  testenv::WriteFile(dir / "text.txt", lines);
  // Kerning and ligature features are off, so each glyph and advance comes from the character map
  // and the horizontal metrics alone.
  const auto result = testenv::RunCommand({"hb-shape", "--no-glyph-names", "--output-format=json",
                                           "--features=-kern,-liga,-clig,-calt",
                                           "--text-file=" + (dir / "text.txt").string(), font.string()});
  std::vector<Shaped> shaped;
  if (result.exitCode != 0) {
    ADD_FAILURE() << result.output;
    return shaped;
  }
  std::istringstream output(result.output);
  std::string line;
  while (std::getline(output, line)) {
    const auto json = testjson::JsonReader(line).Read();
    // Zero glyphs or several still push an entry, so the results stay aligned with the characters.
    if (json.items.size() != 1) {
      shaped.push_back({});
      continue;
    }
    shaped.push_back({Int(*json.items[0].Find("g")), Int(*json.items[0].Find("ax"))});
  }
  return shaped;
}

struct FontFile {
  std::filesystem::path path;
  unsigned face = 0;
};

// Parameterized by font file and face. The HarfBuzz check is a member function so that
// InstalledCollection can run it over other faces.
class InstalledFont : public ::testing::TestWithParam<FontFile> {
 protected:
  // The face as installed fonts are read: without outlines.
  static TPDFTrueTypeParser ReadFace(const FontFile& font) {
    TPDFTrueTypeParser parser;
    parser.SkipOutlines = true;
    // A failed load is recorded without stopping the test, and the caller then asserts Loaded().
    EXPECT_TRUE(parser.LoadFace(testenv::ReadFile(font.path), font.face));
    return parser;
  }

  void GlyphsAndAdvancesAgreeWithHarfBuzz() {
    REQUIRE_FONT_FILE(GetParam().path);
    REQUIRE_TOOL("hb-shape");
    const auto parser = ReadFace(GetParam());
    ASSERT_TRUE(parser.Loaded());
    const int units = parser.GetHeadTable().unitsPerEm;
    const auto characters = SampleCharacters();
    const auto shaped = ShapeEach(GetParam().path, GetParam().face, characters);
    ASSERT_EQ(shaped.size(), characters.size());
    int64_t ours = 0, harfbuzz = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(characters[i]));
      const uint16_t glyph = parser.GlyphOfCharacter(characters[i]);
      EXPECT_EQ(glyph, shaped[i].glyph);
      // HarfBuzz advances are in font units and are scaled to thousandths of an em, then rounded.
      // For example, 1229 at 2048 units per em gives 600.1, which becomes 600.
      const int expected = static_cast<int>(std::lround(shaped[i].advance * 1000.0 / units));
      EXPECT_EQ(parser.RoundedAdvance(glyph), expected);
      ours += parser.RoundedAdvance(glyph);
      harfbuzz += expected;
    }
    // Per-glyph agreement is checked above. The sums in 64 bits also check that rounding each
    // advance adds up to the same width.
    EXPECT_EQ(ours, harfbuzz) << "a string's width is the sum of its rounded advances";
  }
};

TEST_P(InstalledFont, GlyphsAndAdvancesAgreeWithHarfBuzz) { GlyphsAndAdvancesAgreeWithHarfBuzz(); }

TEST_P(InstalledFont, NamesKerningAndMetricsAgreeWithFontTools) {
  REQUIRE_FONT_FILE(GetParam().path);
  REQUIRE_TOOL("python3");
  const auto facts = fonttest::DescribeFont(GetParam().path, GetParam().face);
  ASSERT_NE(facts.Find("glyphNames"), nullptr);
  auto parser = ReadFace(GetParam());
  const auto& names = facts.Find("glyphNames")->items;
  ASSERT_EQ(parser.GlyphCount(), static_cast<int>(names.size()));
  // The glyph count and the number of post names must both equal fontTools' list length.
  ASSERT_EQ(parser.PostCount(), static_cast<int>(names.size()));
  for (size_t g = 0; g < names.size(); ++g) {
    if (names[g].text.find('#') != std::string::npos) continue;  // fontTools' own renaming of duplicates
    ASSERT_EQ(parser.PostTable().GlyphNames[g], names[g].text) << g;
  }
  // Glyph 1 has no points because SkipOutlines is set in ReadFace.
  EXPECT_TRUE(parser.GetGlyphData(1).Points.empty()) << "installed fonts are read without outlines";

  auto pairs = parser.KernPairs();
  const auto& kern = facts.Find("kern")->items;
  ASSERT_EQ(pairs.size(), kern.size());
  // The pairs are compared with fontTools' list entry by entry, so the parser's pairs are first
  // sorted by left glyph, then by right glyph.
  std::sort(pairs.begin(), pairs.end(),
            [](auto& a, auto& b) { return std::tie(a.left, a.right) < std::tie(b.left, b.right); });
  for (size_t i = 0; i < kern.size(); ++i) {
    ASSERT_EQ(pairs[i].left, Int(kern[i].items[0]));
    ASSERT_EQ(pairs[i].right, Int(kern[i].items[1]));
    ASSERT_EQ(pairs[i].value, Int(kern[i].items[2]));
  }

  TPDFTTFontMetrics metrics;
  parser.ReadMetrics(metrics);
  // Every metric is scaled to 1000 units per em and rounded.
  const double scale = 1000.0 / Int(*facts.Find("unitsPerEm"));
  EXPECT_EQ(metrics.Ascent, std::lround(Int(facts.Find("typo")->items[0]) * scale));
  EXPECT_EQ(metrics.Descent, std::lround(Int(facts.Find("typo")->items[1]) * scale));
  EXPECT_EQ(metrics.AvgWidth, std::lround(Int(*facts.Find("avgWidth")) * scale));
  // Top is item 3 of the box.
  EXPECT_EQ(metrics.Top, std::lround(Int(facts.Find("box")->items[3]) * scale));
  EXPECT_DOUBLE_EQ(metrics.ItalicAngle, fonttest::Real(*facts.Find("italicAngle")));
  parser.ReadNameTable();
  EXPECT_EQ(WideToUTF8(parser.FontName()), facts.Find("fullName")->text);
}

// The test name is the file's stem plus the face number with '-' removed, so "DejaVuSerif-Bold" at
// face 0 becomes "DejaVuSerifBold0".
std::string FontFileName(const ::testing::TestParamInfo<FontFile>& info) {
  std::string name = info.param.path.stem().string() + std::to_string(info.param.face);
  std::erase(name, '-');
  return name;
}

const FontFile kLatinFonts[] = {{fonttest::kDejaVuSans},
                                {fonttest::kDejaVuSerifBold},
                                {fonttest::kLiberationSerif},
                                {fonttest::kLiberationMono}};
// Faces 0 and 2 of a collection.
const FontFile kCollectionFaces[] = {{fonttest::kWqyZenHei, 0}, {fonttest::kWqyZenHei, 2}};

INSTANTIATE_TEST_SUITE_P(Fonts, InstalledFont, ::testing::ValuesIn(kLatinFonts), FontFileName);

// fontTools takes too long over the collection's tables; HarfBuzz alone checks it.
class InstalledCollection : public InstalledFont {};
TEST_P(InstalledCollection, GlyphsAndAdvancesAgreeWithHarfBuzz) { GlyphsAndAdvancesAgreeWithHarfBuzz(); }
INSTANTIATE_TEST_SUITE_P(Fonts, InstalledCollection, ::testing::ValuesIn(kCollectionFaces), FontFileName);

// RoundedAdvance rounds the space's advance to 318, while GetWidth gives 317 for the same glyph.
TEST(InstalledFont, DejaVuSansSpaceRoundsTo318AndKeeps317InGetWidth) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  TPDFTrueTypeParser parser;
  parser.SkipOutlines = true;
  parser.LoadFromString(testenv::ReadFile(fonttest::kDejaVuSans));
  const auto space = parser.GlyphOfCharacter(U' ');
  EXPECT_EQ(parser.RoundedAdvance(space), 318);
  EXPECT_EQ(parser.GetWidth(space), 317);
}

TEST(InstalledFont, FixedPitchComesFromPost) {
  REQUIRE_FONT_FILE(fonttest::kLiberationMono);
  TPDFTrueTypeParser parser;
  parser.SkipOutlines = true;
  parser.LoadFromString(testenv::ReadFile(fonttest::kLiberationMono));
  TPDFTTFontMetrics metrics;
  parser.ReadMetrics(metrics);
  // Fixed pitch is expected for the monospaced font, and the symbol flag must stay off.
  EXPECT_TRUE(metrics.FixedPitch);
  EXPECT_FALSE(metrics.Symbol);
}

}  // namespace
