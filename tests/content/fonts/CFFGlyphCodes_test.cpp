// The codes of the glyphs of CFF programs: the charset of a CID-keyed program as fontTools reads
// it, glyph ids in a name-keyed one, and damaged programs read in bounded time.
#include "engine/content/fonts/CFFGlyphCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "engine/content/fonts/HarfBuzzSubset.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "tests/content/fonts/FontTestSupport.h"

namespace {

// The CFF program of a subset of the face holding the characters.
std::string SubsetProgram(const std::filesystem::path& file, uint32_t face, std::u32string_view keep) {
  const auto subset = zenta::SubsetFontFile(file.string(), face, keep);
  if (!subset) return {};
  zenta::TPDFTrueTypeParser reader;
  reader.SkipOutlines = true;
  reader.LoadFromString(*subset);
  return reader.GetCFFData();
}

// fontTools' code of each glyph: the CID of a CID-keyed program, else the glyph id; "cid" first
// when the program is CID-keyed.
std::string FontToolsCodes(const std::string& program) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "f.cff", program);
  const auto result = testenv::RunCommand({"/usr/bin/python3", "-c",
                                           "import io,sys\n"
                                           "from fontTools.cffLib import CFFFontSet\n"
                                           "s=CFFFontSet(); s.decompile(open(sys.argv[1],'rb'),None)\n"
                                           "t=s[s.fontNames[0]]\n"
                                           "cid=hasattr(t,'ROS')\n"
                                           "print(('cid ' if cid else '')+' '.join((str(int(n[3:])) if n != "
                                           "'.notdef' else '0') if cid else str(i) for i,n in "
                                           "enumerate(t.charset)))\n",
                                           (dir / "f.cff").string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return result.output;
}

std::string EngineCodes(const zenta::TCFFGlyphCodes& codes) {
  std::string text = codes.CIDKeyed ? "cid " : "";
  for (size_t i = 0; i < codes.Codes.size(); ++i) text += (i ? " " : "") + std::to_string(codes.Codes[i]);
  return text + "\n";
}

TEST(CFFGlyphCodes, AgreeWithFontTools) {
  REQUIRE_FONT_FILE(fonttest::kNotoSansCJK);
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  struct Case {
    std::filesystem::path file;
    uint32_t face;
    std::u32string keep;
    bool cidKeyed;
  };
  const Case cases[] = {
      {fonttest::kNotoSansCJK, 0, U"A\u65E5\u672C\u8A9E\u30AB\uFF21", true},
      {fonttest::kNotoSansCJK, 1, U"\uD55C\uAD6D\uC5B4\u4E2D", true},
      {fonttest::kNimbusSans, 0, U"AZ\u00E9\u20AC", false},
  };
  for (const Case& c : cases) {
    const std::string program = SubsetProgram(c.file, c.face, c.keep);
    ASSERT_FALSE(program.empty()) << c.file;
    const auto codes = zenta::ReadCFFGlyphCodes(program);
    ASSERT_TRUE(codes.has_value()) << c.file;
    EXPECT_EQ(codes->CIDKeyed, c.cidKeyed) << c.file;
    EXPECT_EQ(codes->Codes.size(), c.keep.size() + 1) << c.file;  // .notdef and one glyph each
    EXPECT_EQ(EngineCodes(*codes), FontToolsCodes(program)) << c.file;
  }
}

// Cut at every length and with bytes changed at random: nothing read past the data, and never
// more codes than the data has bytes.
TEST(CFFGlyphCodes, DamagedProgramsStayBounded) {
  REQUIRE_FONT_FILE(fonttest::kNotoSansCJK);
  const std::string program = SubsetProgram(fonttest::kNotoSansCJK, 0, U"\u65E5\u672C\u8A9E");
  ASSERT_FALSE(program.empty());
  for (size_t length = 0; length < program.size(); ++length) {
    const std::string cut = program.substr(0, length);
    if (const auto codes = zenta::ReadCFFGlyphCodes(cut)) {
      EXPECT_LE(codes->Codes.size(), cut.size());
    }
  }
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = program;
    for (int n = 0; n < 4; ++n) damaged[random() % damaged.size()] = static_cast<char>(random());
    if (const auto codes = zenta::ReadCFFGlyphCodes(damaged)) {
      EXPECT_LE(codes->Codes.size(), damaged.size());
    }
  }
}

}  // namespace
