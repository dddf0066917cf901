// Damaged and hostile fonts end in bounded time and memory: every count from the file is
// bounded by the data it claims to describe. The sanitizer build runs these too.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "tests/content/fonts/FontTestSupport.h"
#include "tests/content/fonts/SfntBuilder.h"

using namespace zenta;
using namespace sfnttest;

namespace {

// Everything a caller may ask, so that every lookup runs over the damaged data.
size_t Exercise(const std::string& font) {
  // LoadFromString's result is ignored: every later call has to run on whatever the parser was
  // left with.
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  parser.ReadNameTable();
  // The PostScript name stays within 63 bytes, whatever length the name table claims.
  EXPECT_LE(parser.PostScriptName().size(), 63u);
  TPDFTTFontMetrics metrics;
  parser.ReadMetrics(metrics);
  // Sums the sizes of what the parser kept, so the caller can check that memory stayed bounded.
  size_t held = parser.TableDirectory().size() + parser.PostCount() + parser.KernPairs().size();
  for (int i = 0; i < parser.cmapCount(); ++i) held += parser.Getcmap(i).Codes.size();
  // At most 300 glyphs, so a large claimed glyph count can't make this loop long.
  for (int g = 0; g < std::min(parser.GlyphCount(), 300); ++g) {
    held += parser.GetGlyphData(g).Points.size() + parser.GetGlyphData(g).Composites.size();
    parser.GetWidth(g);
    parser.RoundedAdvance(static_cast<uint32_t>(g));
  }
  // Code points spread across the BMP, including the noncharacter U+FFFE.
  for (uint32_t c : {0x20u, 0x41u, 0x4E2Du, 0xFFFEu}) parser.GlyphOfCharacter(c);
  parser.HasPostName("A");
  parser.GetCFFData();
  std::string copy = font;
  // Offsets are shifted in a copy, which must keep its size; the amount of the shift is arbitrary.
  parser.ShiftTableOffsets(copy, 12345);
  EXPECT_EQ(copy.size(), font.size());
  return held;
}

class HostileFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    // python3 is needed to make the test font.
    REQUIRE_TOOL("python3");
    font_ = fonttest::MakeTestFont().bytes;
    ASSERT_FALSE(font_.empty());
  }
  std::string font_;
};

TEST_F(HostileFonts, TruncatedAtEveryByte) {
  // Every table boundary and every byte inside the tables.
  for (size_t length = 0; length < font_.size(); ++length) {
    const size_t held = Exercise(font_.substr(0, length));
    // However short the font, what the parser holds stays below 100000 entries.
    EXPECT_LT(held, 100000u) << length;
  }
}

TEST_F(HostileFonts, TruncatedTablesKeepTheirNeighbours) {
  // Each table's length cut to half: the table reads short, the others stay whole.
  for (size_t i = 0; i < GetU16(font_, 4); ++i) {
    std::string font = font_;
    const size_t lengthField = 12 + 16 * i + 12;
    PutU32(font, lengthField, GetU32(font, lengthField) / 2);
    Exercise(font);
    TPDFTrueTypeParser parser;
    parser.LoadFromString(font);
    // Unless the halved table is cmap itself, A still maps to glyph 2 in the made font.
    if (font.compare(12 + 16 * i, 4, "cmap") != 0) {
      EXPECT_EQ(parser.GlyphOfCharacter(0x41), 2) << font.substr(12 + 16 * i, 4);
    }
  }
}

TEST_F(HostileFonts, NumTablesBeyondTheData) {
  std::string font = font_;
  PutU16(font, 4, 0xFFFF);
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  // Only as many records as the data can hold after the 12-byte header are kept; a 1000-byte font
  // holds at most (1000 - 12) / 16 = 61.
  EXPECT_LE(parser.TableDirectory().size(), (font.size() - 12) / 16);
  Exercise(font);
}

TEST_F(HostileFonts, UnitsPerEmZero) {
  std::string font = font_;
  // Offset 18 of head holds unitsPerEm.
  PutU16(font, TableSpan(font, "head").first + 18, 0);
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  EXPECT_FALSE(parser.UnitsPerEmUsable());
  EXPECT_EQ(parser.GetWidth(2), 1401) << "as stored: the scale of an em of 1000";
  Exercise(font);
}

TEST_F(HostileFonts, Format4IndexOutOfRangeGivesGlyphZero) {
  // Every range offset of every format-4 subtable points far beyond the table.
  std::string font = font_;
  const auto [cmap, length] = TableSpan(font, "cmap");
  const size_t records = GetU16(font, cmap + 2);
  std::set<size_t> patched;  // records may share a subtable
  // A subtable is found at the record's offset field (cmap + 4 + 8r + 4), and each format-4
  // subtable is patched only once.
  for (size_t r = 0; r < records; ++r) {
    const size_t sub = cmap + GetU32(font, cmap + 4 + 8 * r + 4);
    if (GetU16(font, sub) != 4 || !patched.insert(sub).second) continue;
    // Offset 6 holds segCountX2. The idRangeOffset array follows a 14-byte header, endCode, a
    // 2-byte pad, startCode and idDelta, so it starts at 16 + 6 * segments; the last segment is
    // left untouched.
    const size_t segments = GetU16(font, sub + 6) / 2;
    for (size_t s = 0; s + 1 < segments; ++s) PutU16(font, sub + 16 + 6 * segments + 2 * s, 0xFFFE);
    PutU16(font, sub + 6, 0xFFFE);  // and a segment count beyond the data
  }
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  for (uint32_t c : {0x20u, 0x41u, 0x4E2Du}) EXPECT_EQ(parser.GlyphOfCharacter(c), 0) << c;
  Exercise(font);
  (void)length;
}

TEST_F(HostileFonts, PostCountBeyondTheData) {
  std::string font = font_;
  const auto [post, length] = TableSpan(font, "post");
  // Version 2.0 of post, whose 32-byte header ends with the glyph count at offset 32 and is
  // followed by the name indices.
  ASSERT_EQ(GetU32(font, post), 0x00020000u);
  PutU16(font, post + 32, 0xFFFF);
  // And every index names an own name far beyond the names present.
  for (size_t i = 0; i < 7; ++i) PutU16(font, post + 34 + 2 * i, 0xFFF0);
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  // The count stays at 7 instead of the claimed 0xFFFF, and names beyond those present give -1.
  EXPECT_EQ(parser.PostCount(), 7);
  EXPECT_EQ(parser.HasPostName("custom.alt"), -1);
  Exercise(font);
  (void)length;
}

TEST_F(HostileFonts, GlyphOffsetsOutsideGlyfAndCompositeLoops) {
  std::string font = font_;
  const auto [head, headLength] = TableSpan(font, "head");
  const auto [loca, locaLength] = TableSpan(font, "loca");
  // indexToLocFormat is at offset 50 of head; 0 means short offsets, which are stored halved.
  const bool shortOffsets = GetU16(font, head + 50) == 0;
  // The composite glyph (5) names itself as its first component: a chain without end.
  const auto [glyf, glyfLength] = TableSpan(font, "glyf");
  const size_t composite =
      glyf + (shortOffsets ? 2 * GetU16(font, loca + 2 * 5) : GetU32(font, loca + 4 * 5));
  // numberOfContours -1 marks a composite glyph.
  ASSERT_EQ(static_cast<int16_t>(GetU16(font, composite)), -1);
  // Past the 10-byte glyph header and the 2-byte flags lies the first component's glyph index.
  PutU16(font, composite + 10 + 2, 5);
  // Glyph 1's end and glyph 2's start far beyond glyf.
  if (shortOffsets) {
    PutU16(font, loca + 2 * 2, 0xFFF0);
  } else {
    PutU32(font, loca + 4 * 2, 0x7FFFFFF0);
  }
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  EXPECT_EQ(parser.GetGlyphData(2).numberOfContours, 0) << "glyph data outside glyf";
  EXPECT_EQ(parser.GetGlyphData(3).numberOfContours, 1) << "its neighbour is untouched";
  ASSERT_FALSE(parser.GetGlyphData(5).Composites.empty());
  EXPECT_EQ(parser.GetGlyphData(5).Composites[0].glyphIndex, 5) << "read as it stands, never followed";
  Exercise(font);
  (void)headLength;
  (void)glyfLength;
  (void)locaLength;
}

TEST(HostileFontsBuilt, ManyCmapRecordsOverOneLargeSubtableStayWithinTheCodeBudget) {
  // One segment covering 0..0xFFFE plus the closing 0xFFFF segment, and 4000 records sharing that
  // subtable.
  const std::string subtable = Format4({{0, 0xFFFE, 1}, {0xFFFF, 0xFFFF, 1}});
  std::vector<std::pair<uint32_t, uint32_t>> records(4000, {3, 1});
  TPDFTrueTypeParser parser;
  parser.LoadFromString(BuildSfnt({{"cmap", Cmap(records, subtable)}}));
  size_t codes = 0;
  for (int i = 0; i < parser.cmapCount(); ++i) codes += parser.Getcmap(i).Codes.size();
  // 4000 full maps would come to over 262 million codes, yet the total stays within 16 * 65536 =
  // 1048576.
  EXPECT_LE(codes, size_t{16} * 65536);
  EXPECT_EQ(parser.Getcmap(0).Codes.size(), 0xFFFFu);
}

TEST(HostileFontsBuilt, Format12GroupsOverAllOfUnicodeStayWithinTheCodeBudget) {
  Bytes format12;
  // Header: format 12, reserved, a length of 16 + 12 * 3, language 0 and 3 groups; each group runs
  // from 0 to 0xFFFFFFFF.
  format12.U16(12).U16(0).U32(16 + 12 * 3).U32(0).U32(3);
  for (int g = 0; g < 3; ++g) format12.U32(0).U32(0xFFFFFFFF).U32(1);
  std::vector<std::pair<uint32_t, uint32_t>> records(64, {3, 10});
  TPDFTrueTypeParser parser;
  parser.LoadFromString(BuildSfnt({{"cmap", Cmap(records, format12.str())}}));
  size_t codes = 0;
  for (int i = 0; i < parser.cmapCount(); ++i) codes += parser.Getcmap(i).Codes.size();
  EXPECT_LE(codes, size_t{16} * 65536);
  EXPECT_EQ(parser.Getcmap(0).Codes.size(), size_t{16} * 65536) << "the first map takes the whole budget";
}

TEST(HostileFontsBuilt, OverlappingSegmentsGiveEachCodeOnce) {
  // 3000 identical segments covering 0..0xFFFE, plus the closing segment, still give each of the
  // 0xFFFF codes once.
  std::vector<Segment> segments(3000, Segment{0, 0xFFFE, 0});
  segments.push_back({0xFFFF, 0xFFFF, 1});
  TPDFTrueTypeParser parser;
  parser.LoadFromString(BuildSfnt({{"cmap", Cmap({{3, 1}}, Format4(segments))}}));
  EXPECT_EQ(parser.Getcmap(0).Codes.size(), 0xFFFFu);
}

TEST_F(HostileFonts, RandomDamageEndsCleanly) {
  // A fixed seed, so every run damages the font the same way.
  std::mt19937 random(20260612);
  for (int round = 0; round < 3000; ++round) {
    std::string font = font_;
    // 1 to 8 bytes per round, each overwritten at a random position with a random value.
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) font[random() % font.size()] = static_cast<char>(random() & 0xFF);
    Exercise(font);
  }
}

}  // namespace
