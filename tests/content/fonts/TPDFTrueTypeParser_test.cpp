/*
 * Tests the TrueType reader on fonts made in two ways: one produced by a python3 script together
 * with facts read from it by fontTools, and small fonts assembled table by table with the sfnt
 * builder to reach edge cases. Each test loads bytes through Read, LoadFromStream or LoadFace and
 * then queries the parsed tables. head, hhea and hmtx give scaled widths, OS/2 and post give
 * descriptor metrics and glyph names, cmap subtables of formats 0, 4, 6 and 12 give character
 * lookup, and name gives font names. Offsets written by hand follow the sfnt layout: a 12-byte
 * header, then 16-byte directory entries with the offset field 8 bytes in and the length field 12
 * bytes in.
 */
#include "engine/content/fonts/TPDFTrueTypeParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "engine/io/TStream.h"
#include "tests/content/fonts/FontTestSupport.h"
#include "tests/content/fonts/SfntBuilder.h"

using namespace zenta;
using namespace sfnttest;
using fonttest::Int;

namespace {

// Loads a complete font from bytes and returns the parser by value; it does not check that loading
// worked, so tests that depend on it assert Loaded() themselves.
TPDFTrueTypeParser Read(const std::string& font) {
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  return parser;
}

// The reader against what fontTools reads from the font it wrote.
TEST(TPDFTrueTypeParser, ReadsWhatFontToolsWrote) {
  REQUIRE_TOOL("python3");
  const auto made = fonttest::MakeTestFont();
  ASSERT_FALSE(made.bytes.empty());
  const auto& facts = made.facts;
  const auto parser = Read(made.bytes);
  ASSERT_TRUE(parser.Loaded());

  // Facts arrive as JSON values that Int converts; each width is compared as the font's units
  // scaled to 1000 per em.
  const int units = Int(*facts.Find("unitsPerEm"));
  EXPECT_EQ(parser.GetHeadTable().unitsPerEm, units);
  const auto& box = facts.Find("box")->items;
  EXPECT_EQ(parser.GetHeadTable().xMin, Int(box[0]));
  EXPECT_EQ(parser.GetHeadTable().yMax, Int(box[3]));
  ASSERT_EQ(parser.GlyphCount(), Int(*facts.Find("numGlyphs")));

  const auto& names = facts.Find("glyphNames")->items;
  const auto& advances = facts.Find("advances")->items;
  const auto& glyphs = facts.Find("glyphs")->items;
  for (size_t g = 0; g < names.size(); ++g) {
    SCOPED_TRACE(names[g].text);
    EXPECT_EQ(parser.HasPostName(names[g].text), static_cast<int>(g));
    // GetWidth scales and truncates, while RoundedAdvance adds half an em before dividing: with
    // 2048 units an advance of 651 gives 317 and 318.
    EXPECT_EQ(parser.GetWidth(static_cast<int>(g)), Int(advances[g]) * 1000 / units) << "truncated";
    EXPECT_EQ(parser.RoundedAdvance(static_cast<uint32_t>(g)), (Int(advances[g]) * 1000 + units / 2) / units);
    // Simple glyphs carry points and contour ends, and composite glyphs carry components; each
    // part is compared only when the facts list it.
    const auto glyph = parser.GetGlyphData(static_cast<int>(g));
    EXPECT_EQ(glyph.numberOfContours, Int(*glyphs[g].Find("contours")));
    if (const auto* points = glyphs[g].Find("points")) {
      ASSERT_EQ(glyph.Points.size(), points->items.size());
      for (size_t p = 0; p < glyph.Points.size(); ++p) {
        EXPECT_EQ(glyph.Points[p].X, Int(points->items[p].items[0]));
        EXPECT_EQ(glyph.Points[p].Y, Int(points->items[p].items[1]));
      }
      const auto& ends = glyphs[g].Find("ends")->items;
      ASSERT_EQ(glyph.endPtsOfContours.size(), ends.size());
      EXPECT_EQ(glyph.endPtsOfContours.back(), Int(ends.back()));
      EXPECT_EQ(glyph.xMin, Int(glyphs[g].Find("box")->items[0]));
    }
    if (const auto* components = glyphs[g].Find("components")) {
      ASSERT_EQ(glyph.Composites.size(), components->items.size());
      for (size_t c = 0; c < glyph.Composites.size(); ++c) {
        const auto& expected = components->items[c].items;
        EXPECT_EQ(glyph.Composites[c].glyphIndex, Int(expected[0]));
        EXPECT_EQ(glyph.Composites[c].argument1, Int(expected[1]));
        EXPECT_EQ(glyph.Composites[c].argument2, Int(expected[2]));
        EXPECT_DOUBLE_EQ(glyph.Composites[c].xscale, fonttest::Real(expected[3]));
        EXPECT_DOUBLE_EQ(glyph.Composites[c].yscale, fonttest::Real(expected[4]));
      }
    }
  }

  // Every cmap subtable in the facts must be found by platform and encoding, with codes and glyph
  // ids in the same order, and GlyphOfCharacter must agree for each code.
  for (const auto& cmap : facts.Find("cmaps")->items) {
    const int index = parser.Findcmap(static_cast<uint16_t>(Int(*cmap.Find("platform"))),
                                      static_cast<uint16_t>(Int(*cmap.Find("encoding"))));
    ASSERT_GE(index, 0);
    const auto record = parser.Getcmap(index);
    EXPECT_EQ(record.format, Int(*cmap.Find("format")));
    const auto& map = cmap.Find("map")->items;
    ASSERT_EQ(record.Codes.size(), map.size());
    for (size_t i = 0; i < map.size(); ++i) {
      EXPECT_EQ(record.Codes[i], static_cast<uint32_t>(Int(map[i].items[0])));
      EXPECT_EQ(record.GlyfID[i], Int(map[i].items[1]));
      EXPECT_EQ(parser.GlyphOfCharacter(record.Codes[i]), Int(map[i].items[1]));
    }
  }
  EXPECT_EQ(parser.GlyphOfCharacter(0x43), 0) << "a character the font lacks";

  const auto& kern = facts.Find("kern")->items;
  auto pairs = parser.KernPairs();
  // Pairs are sorted by left and then right glyph, so the comparison does not depend on the order
  // the parser returns them in.
  std::sort(pairs.begin(), pairs.end(),
            [](auto& a, auto& b) { return std::tie(a.left, a.right) < std::tie(b.left, b.right); });
  ASSERT_EQ(pairs.size(), kern.size());
  for (size_t i = 0; i < kern.size(); ++i) {
    EXPECT_EQ(pairs[i].left, Int(kern[i].items[0]));
    EXPECT_EQ(pairs[i].right, Int(kern[i].items[1]));
    EXPECT_EQ(pairs[i].value, Int(kern[i].items[2]));
  }

  // The name table is read on a copy because parser is const.
  TPDFTrueTypeParser named = parser;
  named.ReadNameTable();
  EXPECT_EQ(named.FontName(), u"Folivane Test Regular");
}

// Descriptor metrics in 1/1000 em: box from head, ascent and descent from OS/2's typographic
// values, MaxWidth from hhea, AvgWidth from OS/2, the angle from post.
TEST(TPDFTrueTypeParser, MetricsFollowTheTablesTheyComeFrom) {
  REQUIRE_TOOL("python3");
  const auto made = fonttest::MakeTestFont();
  ASSERT_FALSE(made.bytes.empty());
  const auto& facts = made.facts;
  // Metrics are rounded to nearest after scaling to 1000 per em, unlike GetWidth, which truncates.
  auto scaled = [&](const testjson::Json& value) {
    const double v = Int(value) * 1000.0 / Int(*facts.Find("unitsPerEm"));
    return static_cast<int>(std::lround(v));
  };
  TPDFTTFontMetrics metrics;
  Read(made.bytes).ReadMetrics(metrics);
  const auto& box = facts.Find("box")->items;
  EXPECT_EQ(metrics.Left, scaled(box[0]));
  EXPECT_EQ(metrics.Bottom, scaled(box[1]));
  EXPECT_EQ(metrics.Right, scaled(box[2]));
  EXPECT_EQ(metrics.Top, scaled(box[3]));
  EXPECT_EQ(metrics.Ascent, scaled(facts.Find("typo")->items[0]));
  EXPECT_EQ(metrics.Descent, scaled(facts.Find("typo")->items[1]));
  EXPECT_EQ(metrics.MaxWidth, scaled(facts.Find("hheaAscent")->items[2]));
  EXPECT_EQ(metrics.AvgWidth, scaled(*facts.Find("avgWidth")));
  EXPECT_DOUBLE_EQ(metrics.ItalicAngle, fonttest::Real(*facts.Find("italicAngle")));
  // The plain test font has neither fixed pitch nor the symbol flag and covers codes 32 to 255.
  EXPECT_FALSE(metrics.FixedPitch);
  EXPECT_FALSE(metrics.Symbol);
  EXPECT_EQ(metrics.FirstChar, 32);
  EXPECT_EQ(metrics.LastChar, 255);
  EXPECT_FALSE(metrics.EmbeddingRestricted) << "fsType 0x0008 allows editable embedding";
}

TEST(TPDFTrueTypeParser, SymbolFontAndRestrictedLicence) {
  REQUIRE_TOOL("python3");
  const auto symbol = fonttest::MakeTestFont("symbol");
  const auto restricted = fonttest::MakeTestFont("restricted");
  ASSERT_FALSE(symbol.bytes.empty());
  ASSERT_FALSE(restricted.bytes.empty());
  TPDFTTFontMetrics metrics;
  const auto parser = Read(symbol.bytes);
  parser.ReadMetrics(metrics);
  EXPECT_TRUE(metrics.Symbol);
  EXPECT_EQ(metrics.FirstChar, 0x20) << "low byte of the (3,0) map's first code, F020";
  EXPECT_EQ(metrics.LastChar, 0x42);
  EXPECT_EQ(parser.GlyphOfCharacter(0x41), 2) << "a symbol font answers a byte through F000 + byte";
  Read(restricted.bytes).ReadMetrics(metrics);
  EXPECT_TRUE(metrics.EmbeddingRestricted);
  // fsType is kept as read, so the raw bits can be checked next to the derived flag.
  EXPECT_EQ(metrics.fsType, 0x0002);
}

// From these cases, a font is restricted when the 0x0002 bit is set and neither 0x0004 nor 0x0008
// is; 0x0102 stays restricted because 0x0100 does not lift it, and 0x0200 alone restricts nothing.
TEST(TPDFTrueTypeParser, EmbeddingRuleOfTheLicenceBits) {
  struct Case {
    uint32_t fsType;
    bool restricted;
  };
  for (const auto& c : {Case{0x0000, false}, Case{0x0002, true}, Case{0x0006, false}, Case{0x000A, false},
                        Case{0x0004, false}, Case{0x0102, true}, Case{0x0200, false}}) {
    // head and OS/2 are all this check needs.
    const auto font = BuildSfnt({{"head", Head(1000)}, {"OS/2", OS2(500, c.fsType, 800, -200)}});
    TPDFTTFontMetrics metrics;
    Read(font).ReadMetrics(metrics);
    EXPECT_EQ(metrics.EmbeddingRestricted, c.restricted) << std::hex << c.fsType;
  }
}

TEST(TPDFTrueTypeParser, WidthsScaleTruncatedAndRoundedLikeGdi) {
  // hmtx holds three advances while maxp counts 4 glyphs, so glyph 3 has no advance of its own.
  const auto font = BuildSfnt({{"head", Head(2048)},
                               {"maxp", Maxp(4)},
                               {"hhea", Hhea(1900, -500, 1229, 3)},
                               {"hmtx", Hmtx({1229, 651, 1025})}});
  const auto parser = Read(font);
  // 1229 * 1000 / 2048 = 600.09, truncated to 600; likewise 651 gives 317.87, truncated to 317.
  EXPECT_EQ(parser.GetWidth(0), 600) << "1229 of 2048";
  EXPECT_EQ(parser.GetWidth(1), 317);
  EXPECT_EQ(parser.RoundedAdvance(1), 318);
  // 1025 * 1000 / 2048 = 500.49, which gives 500 whether truncated or rounded; a negative index
  // falls back to the same last width.
  EXPECT_EQ(parser.GetWidth(3), 500) << "beyond the long metrics: the last width";
  EXPECT_EQ(parser.GetWidth(-1), 500);
  EXPECT_EQ(parser.RoundedAdvance(3), 500);
  // 1900 * 1000 / 2048 = 927.7; hhea keeps the truncated value, while ReadMetrics below rounds it
  // to 928 and -500 to -244.
  EXPECT_EQ(parser.HheaTable().Ascender, 927) << "1900 of 2048, truncated";
  EXPECT_EQ(Read(BuildSfnt({{"head", Head(2048)}})).GetWidth(0), 750) << "no hmtx";
  TPDFTTFontMetrics metrics;
  parser.ReadMetrics(metrics);
  EXPECT_EQ(metrics.Ascent, 928) << "without OS/2 from hhea, rounded";
  EXPECT_EQ(metrics.Descent, -244);
}

// unitsPerEm outside 1..16384 never divides: values scale as if the em were 1000.
TEST(TPDFTrueTypeParser, UnusableUnitsPerEmNeverDivides) {
  // 0, one past the limit and the largest 16-bit value all fail the 1..16384 check, so 700 reads
  // as 700 and -200 as -200.
  for (uint32_t units : {0u, 16385u, 65535u}) {
    const auto parser = Read(BuildSfnt({{"head", Head(units)},
                                        {"maxp", Maxp(1)},
                                        {"hhea", Hhea(800, -200, 700, 1)},
                                        {"hmtx", Hmtx({700})}}));
    EXPECT_FALSE(parser.UnitsPerEmUsable());
    EXPECT_EQ(parser.GetWidth(0), 700);
    EXPECT_EQ(parser.RoundedAdvance(0), 700);
    EXPECT_EQ(parser.HheaTable().Descender, -200);
  }
  // 16384 is the top of the usable range.
  EXPECT_TRUE(Read(BuildSfnt({{"head", Head(16384)}})).UnitsPerEmUsable());
}

TEST(TPDFTrueTypeParser, Format4Segments) {
  // 0x41..0x43 by delta; 0x61..0x62 through the glyph array; a segment whose range offset
  // points beyond the array; F000..FFFF merged with the end mark; the FFFF..FFFF end mark.
  const std::vector<Segment> segments = {
      {0x41, 0x43, 2},
      {0x61, 0x62, 0, 8},     // array index 8/2 + 0 - (5 - 1) = 0
      {0x70, 0x70, 0, 1000},  // beyond the array: glyph 0
      {0xFFF0, 0xFFFF, -0xFFF0 + 20},
      {0xFFFF, 0xFFFF, 1},
  };
  // The format 4 subtable ends with the glyph array {7, 0}, which the second segment reaches
  // through its range offset.
  const auto font = BuildSfnt({{"cmap", Cmap({{3, 1}}, Format4(segments, {7, 0}))}});
  const auto parser = Read(font);
  const auto record = parser.Getcmap(parser.Findcmap(3, 1));
  EXPECT_EQ(record.format, 4);
  const int map = parser.Findcmap(3, 1);
  // By delta: 0x41 + 2 = 0x43 and 0x43 + 2 = 0x45.
  EXPECT_EQ(parser.GlyphOfCode(map, 0x41), 0x43);
  EXPECT_EQ(parser.GlyphOfCode(map, 0x43), 0x45);
  EXPECT_EQ(parser.GlyphOfCode(map, 0x61), 7);
  EXPECT_EQ(parser.GlyphOfCode(map, 0x62), 0) << "a 0 in the array stays 0";
  EXPECT_TRUE(std::count(record.Codes.begin(), record.Codes.end(), 0x70u)) << "kept, as glyph 0";
  EXPECT_EQ(parser.GlyphOfCode(map, 0x70), 0);
  // The delta wraps: 0xFFF0 + (20 - 0xFFF0) = 20, and 0xFFFE gives 20 + 14 = 34.
  EXPECT_EQ(parser.GlyphOfCode(map, 0xFFF0), 20);
  EXPECT_EQ(parser.GlyphOfCode(map, 0xFFFE), 34) << "a segment ending at FFFF gives codes up to FFFE";
  EXPECT_EQ(record.Codes.back(), 0xFFFEu) << "FFFF itself is only the end mark";
  EXPECT_TRUE(std::is_sorted(record.Codes.begin(), record.Codes.end()));
}

TEST(TPDFTrueTypeParser, Format12GroupsReachBeyondTheBasicPlane) {
  Bytes format12;
  // Groups: 41..43 from glyph 5; 1F600..1F601 from glyph 9; an overlapping group 42..44 gives
  // only 44; a group beyond U+10FFFF stops there. The group count claims more than the data.
  const std::vector<std::array<uint32_t, 3>> groups = {
      {0x41, 0x43, 5}, {0x1F600, 0x1F601, 9}, {0x42, 0x44, 20}, {0x10FFFE, 0xFFFFFFFF, 30}};
  // Header: format 12, reserved 0, the byte length of four groups, language 0, then a group count
  // of 1000, of which only four groups follow.
  format12.U16(12).U16(0).U32(16 + 12 * static_cast<uint32_t>(groups.size())).U32(0).U32(1000);
  for (const auto& g : groups) format12.U32(g[0]).U32(g[1]).U32(g[2]);
  const auto parser = Read(BuildSfnt({{"cmap", Cmap({{3, 10}}, format12.str())}}));
  const int map = parser.Findcmap(3, 10);
  ASSERT_GE(map, 0);
  EXPECT_EQ(parser.Getcmap(map).format, 12);
  EXPECT_EQ(parser.Getcmap(map).Codes,
            (std::vector<uint32_t>{0x41, 0x42, 0x43, 0x1F600, 0x1F601, 0x10FFFE, 0x10FFFF}));
  // 0x43 is the third code of the group that starts at glyph 5, so 5 + 2 = 7; likewise 0x1F601
  // gives 9 + 1 = 10.
  EXPECT_EQ(parser.GlyphOfCharacter(0x43), 7);
  EXPECT_EQ(parser.GlyphOfCharacter(0x1F601), 10);
  EXPECT_EQ(parser.GlyphOfCharacter(0x44), 0) << "behind codes already given";
  // The last group stops at U+10FFFF, so it yields only 10FFFE and 10FFFF, the latter mapping to
  // 30 + 1 = 31.
  EXPECT_EQ(parser.GlyphOfCharacter(0x10FFFF), 31);
}

TEST(TPDFTrueTypeParser, FindcmapGivesTheLastRecordAndGetcmapIsNeutralOutOfRange) {
  // Two (3,1) records over different subtables: a format 6 and a format 0.
  Bytes format6;
  // Format 6: length 14, language 0, first code 0x30, two entries mapping 0x30 and 0x31 to glyphs
  // 9 and 10.
  format6.U16(6).U16(14).U16(0).U16(0x30).U16(2).U16(9).U16(10);
  Bytes format0;
  // Format 0: length 262, a 6-byte header plus 256 one-byte glyph ids; only 0x30 maps, to glyph 5.
  format0.U16(0).U16(262).U16(0);
  for (int i = 0; i < 256; ++i) format0.U8(i == 0x30 ? 5 : 0);
  Bytes cmap;
  // The 4-byte cmap header and two 8-byte encoding records come first, so the first subtable
  // starts at 20 and the second right after the format 6 bytes.
  const uint32_t first = 4 + 8 * 2;
  cmap.U16(0).U16(2).U16(3).U16(1).U32(first).U16(3).U16(1).U32(first +
                                                                static_cast<uint32_t>(format6.str().size()));
  cmap.Raw(format6.str()).Raw(format0.str());
  const auto parser = Read(BuildSfnt({{"cmap", cmap.str()}}));
  // Both records are (3,1), and Findcmap returns the later one, index 1.
  EXPECT_EQ(parser.Findcmap(3, 1), 1);
  EXPECT_EQ(parser.Getcmap(0).format, 6);
  EXPECT_EQ(parser.GlyphOfCode(0, 0x31), 10);
  EXPECT_EQ(parser.Getcmap(1).format, 0);
  EXPECT_EQ(parser.Getcmap(1).Codes.size(), 256u);
  EXPECT_EQ(parser.GlyphOfCharacter(0x30), 5) << "through the last (3,1) map";
  EXPECT_EQ(parser.Findcmap(1, 0), -1);
  // An index past the records gives a default record with platform 0 and no codes.
  const auto neutral = parser.Getcmap(7);
  EXPECT_EQ(neutral.platformID, 0);
  EXPECT_TRUE(neutral.Codes.empty());
}

TEST(TPDFTrueTypeParser, CffFontReportsItsTableAndHasNoOutlines) {
  const std::string cff = "\x01\x00\x04\x01 fake CFF data";
  // The font is built with a signature other than the builder's default and carries a CFF table.
  const auto font = BuildSfnt({{"CFF ", cff}, {"head", Head(1000)}, {"maxp", Maxp(3)}}, 0x4F54544F);
  TMemoryStream stream;
  stream.Write(font.data(), static_cast<int64_t>(font.size()));
  stream.SetPosition(0);
  TPDFTrueTypeParser parser;
  parser.LoadFromStream(stream);
  ASSERT_TRUE(parser.Loaded());
  // The CFF position is the table's offset within the font bytes, and the data is the table's
  // bytes as written.
  EXPECT_EQ(parser.GetCFFDataPosition(), static_cast<int64_t>(TableSpan(font, "CFF ").first));
  EXPECT_EQ(parser.GetCFFData(), cff);
  EXPECT_EQ(parser.GlyphCount(), 3) << "maxp's count without glyph records";
  EXPECT_TRUE(parser.GlyphOffsets().empty());
  EXPECT_TRUE(HasCFFTable(stream));
  // A font without a CFF table reports no positive position.
  EXPECT_FALSE(Read(BuildSfnt({{"head", Head(1000)}})).GetCFFDataPosition() > 0);
}

TEST(TPDFTrueTypeParser, UnknownSignatureReadsNothing) {
  // An empty string, a header tagged wOFF, and a font built with the signature 0x00020000 must
  // each fail to load.
  for (const std::string& font : {std::string(), std::string("wOFF") + std::string(40, '\0'),
                                  BuildSfnt({{"head", Head(1000)}}, 0x00020000)}) {
    const auto parser = Read(font);
    EXPECT_FALSE(parser.Loaded());
    EXPECT_TRUE(parser.TableDirectory().empty());
    // With nothing loaded, the parser keeps its default unitsPerEm of 2048.
    EXPECT_EQ(parser.GetHeadTable().unitsPerEm, 2048);
  }
}

TEST(TPDFTrueTypeParser, TableOutsideTheDataIsMissing) {
  auto font = BuildSfnt({{"head", Head(1000)}, {"maxp", Maxp(9)}});
  const auto [offset, length] = TableSpan(font, "head");
  // The head entry's length reaches one byte past the end of the data.
  PutU32(font, 12 + 12, static_cast<uint32_t>(font.size() - offset + 1));
  const auto parser = Read(font);
  // A table whose span passes the end of the data counts as absent, yet the rest of the directory
  // still loads, as maxp's 9 glyphs show.
  EXPECT_EQ(parser.FindTable("head"), nullptr);
  EXPECT_EQ(parser.GetHeadTable().unitsPerEm, 2048) << "missing head: the default";
  EXPECT_EQ(parser.GlyphCount(), 9);
  (void)length;
}

TEST(TPDFTrueTypeParser, ShiftTableOffsetsMakesACollectionMemberStandAlone) {
  const auto font = BuildSfnt({{"head", Head(1000)}, {"maxp", Maxp(5)}});
  // As in a collection: the font's tables were placed 100 bytes further into the file.
  std::string member = font;
  // Each 16-byte entry's offset field lies at 12 + 16i + 8, and both entries are raised by 100.
  for (size_t i = 0; i < 2; ++i) PutU32(member, 12 + 16 * i + 8, GetU32(font, 12 + 16 * i + 8) + 100);
  EXPECT_EQ(Read(member).FindTable("head"), nullptr) << "outside the member's own bytes";
  TPDFTrueTypeParser shifter;
  // ShiftTableOffsets lowers each entry's offset by the given amount, so the moved font becomes
  // the original bytes again.
  shifter.ShiftTableOffsets(member, 100);
  EXPECT_EQ(member, font);
  EXPECT_EQ(Read(member).GlyphCount(), 5);

  // A directory that claims more entries than the data holds writes nothing outside it.
  std::string cut = font.substr(0, 12 + 16 + 10);
  const std::string before = cut;
  shifter.ShiftTableOffsets(cut, 7);
  EXPECT_EQ(cut.size(), before.size());
  EXPECT_EQ(GetU32(cut, 12 + 8), GetU32(before, 12 + 8) - 7) << "the whole first entry is shifted";
  EXPECT_EQ(cut.substr(28), before.substr(28)) << "the cut second entry is left";
}

TEST(TPDFTrueTypeParser, LoadFaceReadsAMemberOfACollection) {
  const auto first = BuildSfnt({{"maxp", Maxp(11)}});
  const auto second = BuildSfnt({{"maxp", Maxp(22)}});
  Bytes ttc;
  // Collection header: tag, version, two faces, then each face's directory offset; the header
  // takes 20 bytes, so the first face starts at 20.
  ttc.Raw("ttcf").U32(0x00010000).U32(2).U32(20).U32(20 + static_cast<uint32_t>(first.size()));
  std::string collection = ttc.str() + first + second;
  // Table offsets in a collection count from the file's start.
  for (uint32_t face : {0u, 1u}) {
    // Each member's single table entry has its offset raised by the position where that member
    // starts.
    const size_t directory = face == 0 ? 20 : 20 + first.size();
    PutU32(collection, directory + 12 + 8,
           GetU32(collection, directory + 12 + 8) + static_cast<uint32_t>(directory));
  }
  TPDFTrueTypeParser parser;
  ASSERT_TRUE(parser.LoadFace(collection, 1));
  EXPECT_EQ(parser.GlyphCount(), 22);
  ASSERT_TRUE(parser.LoadFace(collection, 0));
  EXPECT_EQ(parser.GlyphCount(), 11);
  // Face 2 does not exist, and a collection cut to 14 bytes cannot hold the face offsets.
  EXPECT_FALSE(parser.LoadFace(collection, 2));
  EXPECT_FALSE(parser.LoadFace(collection.substr(0, 14), 0));
  EXPECT_TRUE(parser.LoadFace(first, 0)) << "a plain font is its own face 0";
  EXPECT_FALSE(parser.LoadFace(first, 1));
}

TEST(TPDFTrueTypeParser, PostNamesOfEveryVersion) {
  // Version 2: glyph 0 standard ".notdef", glyph 1 own name "alpha.sc", glyph 2 standard "A" (36).
  Bytes v2;
  // numGlyphs 3, then indices 0, 258 and 36; an index of 258 or more picks own name number index -
  // 258, here the length-prefixed alpha.sc.
  v2.U16(3).U16(0).U16(258).U16(36).U8(8).Raw("alpha.sc");
  Bytes v25;
  v25.U16(3).U8(0).U8(2).U8(0x80);  // glyph 1 -> standard 3 "space"; glyph 2 -> out of range
  struct Case {
    uint32_t version;
    std::string rest;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0x00010000, "", {".notdef", ".null", "nonmarkingreturn"}},
      {0x00020000, v2.str(), {".notdef", "alpha.sc", "A"}},
      {0x00025000, v25.str(), {"", "space", ""}},
      {0x00030000, "", {"", "", ""}},
      {0x00040000, "", {"", "", ""}},
  };
  for (const auto& c : cases) {
    const auto parser =
        Read(BuildSfnt({{"maxp", Maxp(3)}, {"post", Post(c.version, c.rest)}, {"cmap", Cmap({}, "")}}));
    EXPECT_EQ(parser.PostTable().GlyphNames, c.names) << std::hex << c.version;
    EXPECT_EQ(parser.PostCount(), 3);
  }
}

// The PostScript name (name 6) as a PDF font name carries it: Windows before Macintosh, without
// blanks, delimiters and bytes outside printable ASCII, at most 63 characters; reads stay inside
// the table.
TEST(TPDFTrueTypeParser, PostScriptNameKeepsWhatAFontNameMayHold) {
  struct Record {
    uint16_t platform, encoding, nameID;
    std::string text;  // UTF-16BE for Windows records
    uint16_t offsetShift = 0;
  };
  // Turns ASCII into UTF-16BE by putting a zero byte before each character.
  auto wide = [](std::string_view ascii) {
    std::string text;
    for (char c : ascii) text += std::string(1, '\0') + c;
    return text;
  };
  // Builds a format 0 name table: record count, string offset 6 + 12n, then 12-byte records
  // (platform, encoding, language 0, name id, length, offset) and the strings back to back;
  // offsetShift moves a record's offset without moving its string.
  auto nameTable = [](const std::vector<Record>& records) {
    Bytes b;
    b.U16(0).U16(static_cast<uint16_t>(records.size())).U16(static_cast<uint16_t>(6 + 12 * records.size()));
    uint16_t offset = 0;
    std::string strings;
    for (const Record& r : records) {
      b.U16(r.platform).U16(r.encoding).U16(0).U16(r.nameID).U16(static_cast<uint16_t>(r.text.size()));
      b.U16(static_cast<uint16_t>(offset + r.offsetShift));
      offset = static_cast<uint16_t>(offset + r.text.size());
      strings += r.text;
    }
    b.Raw(strings);
    return b.str();
  };
  struct Case {
    const char* what;
    std::vector<Record> records;
    std::string expected;
  };
  // In the delimiter case the blanks, brackets, parentheses, slash, percent sign and angle and
  // curly brackets all go, as do the two trailing non-ASCII units, which leaves MyFontBoldx.
  const Case cases[] = {
      {"Windows record", {{3, 1, 6, wide("DejaVuSans-Bold")}}, "DejaVuSans-Bold"},
      {"Macintosh record", {{1, 0, 6, "Nimbus-Sans"}}, "Nimbus-Sans"},
      {"Windows wins", {{1, 0, 6, "MacName"}, {3, 1, 6, wide("WinName")}}, "WinName"},
      {"other names ignored", {{3, 1, 4, wide("Full Name")}, {1, 0, 1, "Family"}}, ""},
      {"blanks, delimiters, non-ASCII dropped",
       {{3, 1, 6, wide("My Font [Bold] (x)/%<>{}") + std::string("\x4E\x2D\0\xE9", 4)}},
       "MyFontBoldx"},
      {"Macintosh high bytes dropped", {{1, 0, 6, "Caf\xE9\tSans"}}, "CafSans"},
      {"long names cut", {{1, 0, 6, std::string(100, 'A')}}, std::string(63, 'A')},
      {"string outside the table", {{1, 0, 6, "Lost", 60000}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(BuildSfnt({{"name", nameTable(c.records)}})).PostScriptName(), c.expected);
  }
  // A font without a name table gives an empty name.
  EXPECT_EQ(Read(BuildSfnt({{"OS/2", std::string(96, '\0')}})).PostScriptName(), "");
}

TEST(TPDFTrueTypeParser, NameTablePrefersTheMacintoshRecordElseWindows) {
  // The Windows record has name id 4 and 6 bytes at offset 0; the Macintosh record, when present,
  // also has id 4, with 4 bytes at offset 6.
  auto nameTable = [](bool mac) {
    Bytes b;
    const std::string wide = std::string("\0W\0i\0n", 6);
    b.U16(0).U16(mac ? 2 : 1).U16(6 + 12 * (mac ? 2 : 1));
    b.U16(3).U16(1).U16(0x409).U16(4).U16(6).U16(0);
    if (mac) b.U16(1).U16(0).U16(0).U16(4).U16(4).U16(6);
    b.Raw(wide);
    if (mac) b.Raw("Mac\xE9");
    return b.str();
  };
  auto parser = Read(BuildSfnt({{"name", nameTable(true)}}));
  parser.ReadNameTable();
  // The Macintosh byte 0xE9 is read as U+00E9.
  EXPECT_EQ(parser.FontName(), u"Mac\u00E9");
  // Assigning a fresh parser replaces all its state, so the second name comes from the Windows
  // record alone.
  parser = Read(BuildSfnt({{"name", nameTable(false)}}));
  parser.ReadNameTable();
  EXPECT_EQ(parser.FontName(), u"Win");
}

}  // namespace
