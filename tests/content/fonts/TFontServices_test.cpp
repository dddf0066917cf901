/*
 * Exercises font lookup through TFontServices and face parsing through TFontFace, using installed
 * system fonts and fonts built during the test. Tests that need a system font or python3 are
 * guarded by REQUIRE_FONT_FILE and REQUIRE_TOOL. Most tests share the process-wide Instance().
 * Tests that need their own font directories construct a separate TFontServices over a scratch
 * directory. Width and kerning expectations are per 1000 em, scaled from each font's own units per
 * em.
 */
#include "engine/content/fonts/TFontServices.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/content/fonts/FontTestSupport.h"
#include "tests/content/fonts/SfntBuilder.h"

using namespace zenta;

namespace {

// Reduces a face to its file's base name so failures print a short name; a null face prints
// "(none)" instead of dereferencing it for FilePath().
std::string FileName(const std::shared_ptr<const TFontFace>& face) {
  return face ? std::filesystem::path(face->FilePath()).filename().string() : "(none)";
}

// Each request is a family plus bold and italic flags, and the expected file name shows the right
// style file was chosen; every face must also be the first face of its file, with its reader
// loaded.
TEST(TFontServices, RealizesFamilyWeightAndSlantIntoSfntFiles) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_FONT_FILE(fonttest::kLiberationSerif);
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  struct Case {
    TFontRequest request;
    std::string file;
  };
  const Case cases[] = {
      {{"DejaVu Sans", false, false}, "DejaVuSans.ttf"},
      {{"DejaVu Serif", true, false}, "DejaVuSerif-Bold.ttf"},
      {{"DejaVu Sans", false, true}, "DejaVuSans-Oblique.ttf"},
      {{"Liberation Serif", false, true}, "LiberationSerif-Italic.ttf"},
      {{"Liberation Serif", true, true}, "LiberationSerif-BoldItalic.ttf"},
      // The URW fonts come as Type 1 and as OpenType files: only the sfnt one is taken.
      {{"Nimbus Sans", false, false}, "NimbusSans-Regular.otf"},
  };
  auto& services = TFontServices::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.Family);
    const auto face = services.Realize(c.request);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FileName(face), c.file);
    EXPECT_EQ(face->FaceIndex(), 0u);
    EXPECT_TRUE(face->Reader().Loaded());
  }
  // The OpenType file chosen for this family holds no TrueType outlines while the .ttf does, so
  // HasTrueTypeOutlines tells the two sfnt kinds apart.
  EXPECT_FALSE(services.Realize({"Nimbus Sans"})->HasTrueTypeOutlines());
  EXPECT_TRUE(services.Realize({"DejaVu Sans"})->HasTrueTypeOutlines());
}

TEST(TFontServices, FacesAreReadOncePerProcessFromAnyThread) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  auto& services = TFontServices::Instance();
  // Instance() must hand back one object each time it is called.
  EXPECT_EQ(&services, &TFontServices::Instance());
  std::vector<std::shared_ptr<const TFontFace>> faces(16);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < faces.size(); ++i) {
    // Sixteen threads realize faces and build kerning tables at once; even indexes ask for one
    // family and odd indexes for the other, so every even result must be the pointer in faces[0]
    // and every odd one the pointer in faces[1].
    threads.emplace_back([&, i] {
      faces[i] = services.Realize({i % 2 ? "DejaVu Sans" : "Liberation Serif", false, false});
      if (faces[i]) faces[i]->KerningPairs(1252);
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t i = 2; i < faces.size(); ++i) EXPECT_EQ(faces[i], faces[i % 2]) << i;
  EXPECT_NE(faces[0], faces[1]);
  EXPECT_EQ(faces[1]->KerningPairs(1252), faces[1]->KerningPairs(1252)) << "kept, not made again";
  // A covering request for the same face's file gives the same object.
  EXPECT_EQ(services.RealizeCovering({"DejaVu Sans"}, U"Ab"), faces[1]);
}

// Names reach fontconfig as UTF-8, whatever script they are in.
TEST(TFontServices, FamilyNamesReachFontconfigAsUtf8) {
  REQUIRE_TOOL("python3");
  testenv::ScratchDir dir;
  const auto script = std::filesystem::path(FOLIVANE_SOURCE_DIR) / "tests/content/fonts/make_test_font.py";
  // The script must write the font and its JSON description into the scratch directory and exit
  // with 0 before anything can be looked up.
  ASSERT_EQ(testenv::RunCommand({"/usr/bin/python3", script.string(), (dir / "unicode.ttf").string(),
                                 (dir / "unicode.json").string(), "unicode-family"})
                .exitCode,
            0);
  // A separate instance given just the scratch directory, so the generated font is found without
  // the process-wide Instance().
  TFontServices services({dir.Path()});
  // The family goes in as raw UTF-8 bytes; a match shows the name was not converted through a code
  // page on its way to fontconfig.
  const auto face = services.Realize({"F\xC3\xB6livane T\xC3\xABst \xE4\xB8\xAD\xE6\x96\x87"});
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->FilePath(), (dir / "unicode.ttf").string());
  // 1401 units at 2048 per em scale to 1401 × 1000 / 2048 = 684.1, which comes back as 684.
  EXPECT_EQ(face->CharWidth(U'A'), 684) << "1401 of 2048";
  // The name as a code-page conversion would make it is another family.
  EXPECT_NE(FileName(services.Realize({"F?livane T?st ??"})), "unicode.ttf");
}

TEST(TFontServices, CoveringFaceHoldsEveryCharacterElseTheMost) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_FONT_FILE(fonttest::kLiberationSerif);
  auto& services = TFontServices::Instance();
  const std::u32string text = U"A\u0416\u03A9\u2603";  // the snowman is not in Liberation Serif
  ASSERT_FALSE(services.Realize({"Liberation Serif"})->HasCharacter(U'\u2603'));
  // The requested family lacks the snowman, so the covering face must come from a face that holds
  // all four characters.
  const auto face = services.RealizeCovering({"Liberation Serif"}, text);
  ASSERT_NE(face, nullptr);
  for (char32_t c : text)
    EXPECT_TRUE(face->HasCharacter(c)) << FileName(face) << " lacks U+" << std::hex << uint32_t(c);

  // No face holds U+10FFFD: the one with the most of the rest.
  const auto most = services.RealizeCovering({"Liberation Serif"}, text + U"\U0010FFFD");
  ASSERT_NE(most, nullptr);
  // The best fallback must still hold every character except the one no face has.
  for (char32_t c : text) EXPECT_TRUE(most->HasCharacter(c)) << FileName(most);
  EXPECT_EQ(services.RealizeCovering({"Liberation Serif"}, U"AB"), services.Realize({"Liberation Serif"}))
      << "the requested face when it holds the text";
}

// The Type 1 program of a family (any case) in the weight and slant asked, with its AFM beside it;
// none for a family installed only as sfnt, for an alias, or for a program without its AFM.
TEST(TFontServices, Type1ProgramsOfTheFamilyAndStyleWithTheirMetrics) {
  const std::filesystem::path urw = "/usr/share/fonts/type1/urw-base35";
  REQUIRE_FONT_FILE(urw / "NimbusSans-Regular.t1");
  struct Case {
    TFontRequest request;
    std::string file;
  };
  const Case cases[] = {
      {{"Nimbus Sans", false, false}, "NimbusSans-Regular.t1"},
      {{"NIMBUS SANS", true, true}, "NimbusSans-BoldItalic.t1"},
      {{"URW Bookman", true, false}, "URWBookman-Demi.t1"},
      {{"URW Bookman", false, true}, "URWBookman-LightItalic.t1"},
      {{"DejaVu Sans", false, false}, ""},
      {{"Helvetica", false, false}, ""},  // fontconfig's alias of Nimbus Sans is not its name
  };
  auto& services = TFontServices::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.Family);
    // Type1Program gives a path, or an empty string when there is no match; only the file name
    // part is compared.
    EXPECT_EQ(std::filesystem::path(services.Type1Program(c.request)).filename().string(), c.file);
  }

  // The same program under a family of its own, once without its AFM and once with it.
  testenv::ScratchDir dir;
  // The copied program is given a new family by overwriting the text between each key's opening
  // parenthesis and the next ')'.
  std::string program = testenv::ReadFile(urw / "NimbusSans-Regular.t1");
  for (const char* key : {"/FamilyName (", "/FullName ("}) {
    const size_t at = program.find(key) + std::string(key).size();
    program.replace(at, program.find(')', at) - at, "Folivane Type One");
  }
  std::filesystem::create_directories(dir / "bare");
  std::filesystem::create_directories(dir / "measured");
  testenv::WriteFile(dir / "bare" / "one.t1", program);
  testenv::WriteFile(dir / "measured" / "one.t1", program);
  std::filesystem::copy_file(urw / "NimbusSans-Regular.afm", dir / "measured" / "one.afm");
  // With no one.afm beside the program, no path is returned; the copy in the directory that has
  // the .afm is found under its new family name.
  EXPECT_EQ(TFontServices({dir / "bare"}).Type1Program({"Folivane Type One"}), "");
  EXPECT_EQ(TFontServices({dir / "measured"}).Type1Program({"Folivane Type One"}),
            (dir / "measured" / "one.t1").string());
}

TEST(TFontFace, MeasuresAndKernsInCodesOfACodePage) {
  REQUIRE_TOOL("python3");
  const auto made = fonttest::MakeTestFont();
  const auto face = TFontFace::FromData(made.bytes, 0, "test.ttf");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->FilePath(), "test.ttf");
  // This font has 2048 units per em, so 651 × 1000 / 2048 = 317.9 is rounded to 318.
  EXPECT_EQ(face->CharWidth(U' '), 318) << "651 of 2048, rounded";
  EXPECT_EQ(face->CharWidth(U'\u4E2D'), 1000);
  EXPECT_EQ(face->CharWidth(U'C'), 488) << "a character the face lacks measures as glyph 0 (1000 of 2048)";
  EXPECT_FALSE(face->HasCharacter(U'C'));
  // Pairs (space A -41), (A B -150), (B A 80) in font units.
  const std::vector<TCodeKerningPair> expected = {{32, 65, -20}, {65, 66, -73}, {66, 65, 39}};
  EXPECT_EQ(*face->KerningPairs(1252), expected);
  EXPECT_EQ(*face->KerningPairs(932), expected) << "a code page without a table counts as 1252";
  // Code page 1251 shares these three codes with 1252, so the same pairs come back.
  EXPECT_EQ(*face->KerningPairs(1251), expected);

  const auto symbol = TFontFace::FromData(fonttest::MakeTestFont("symbol").bytes, 0, "symbol.ttf");
  ASSERT_NE(symbol, nullptr);
  EXPECT_TRUE(symbol->Metrics().Symbol);
  EXPECT_EQ(*symbol->KerningPairs(1251), expected) << "a symbol face kerns its bytes";
}

TEST(TFontFace, UnreadableOrUnscalableDataGivesNoFace) {
  using namespace sfnttest;
  // FromData refuses empty or non-font bytes, a head table with units per em of 0 or 20000, and
  // face index 1 in data holding a single face; a head with 1000 units per em is enough to make a
  // face.
  EXPECT_EQ(TFontFace::FromData("", 0, "empty"), nullptr);
  EXPECT_EQ(TFontFace::FromData("not a font at all", 0, "text"), nullptr);
  EXPECT_EQ(TFontFace::FromData(BuildSfnt({{"head", Head(0)}}), 0, "units0"), nullptr);
  EXPECT_EQ(TFontFace::FromData(BuildSfnt({{"head", Head(20000)}}), 0, "units20000"), nullptr);
  EXPECT_NE(TFontFace::FromData(BuildSfnt({{"head", Head(1000)}}), 0, "ok"), nullptr);
  EXPECT_EQ(TFontFace::FromData(BuildSfnt({{"head", Head(1000)}}), 1, "no face 1"), nullptr);
  // A missing file gives a null face.
  EXPECT_EQ(TFontFace::FromFile("/nonexistent/font.ttf", 0), nullptr);
}

}  // namespace

namespace {

// A family known by its Chinese name, in a collection: the face index comes with the file.
TEST(TFontServices, ChineseFamilyNameRealizesAFaceOfACollection) {
  REQUIRE_FONT_FILE(fonttest::kWqyZenHei);
  auto& services = TFontServices::Instance();
  const auto face =
      services.Realize({"\xE6\x96\x87\xE6\xB3\x89\xE9\xA9\xBF\xE6\xAD\xA3\xE9\xBB\x91"});  // 文泉驿正黑
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->FilePath(), fonttest::kWqyZenHei.string());
  EXPECT_EQ(face->FaceIndex(), 0u);
  // The Chinese name gives the collection's first face, while the Mono family is another face of
  // the same file at a nonzero index.
  const auto mono = services.Realize({"WenQuanYi Zen Hei Mono"});
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->FilePath(), fonttest::kWqyZenHei.string());
  EXPECT_NE(mono->FaceIndex(), 0u);
  // Fixed pitch is accepted either from the metrics flag or from i and M measuring the same width.
  EXPECT_TRUE(mono->Metrics().FixedPitch || mono->CharWidth(U'i') == mono->CharWidth(U'M'));

  // The covering face must hold A and both CJK characters, whichever family supplies it.
  const auto chinese = services.RealizeCovering({"DejaVu Sans"}, U"A\u4E2D\u6587");
  ASSERT_NE(chinese, nullptr);
  EXPECT_TRUE(chinese->HasCharacter(U'\u4E2D') && chinese->HasCharacter(U'\u6587') &&
              chinese->HasCharacter(U'A'));
}

}  // namespace
