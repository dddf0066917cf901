// The text watermark's font: the code page of the font's character set decides between a font in
// that code page and a Type0 subset, a face that lacks the text gives way to one that holds it,
// and a text no installed face holds stops the run before it starts. Read back by pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/core/OutputFinishing.h"
#include "app/wrapper/TPDFLibrary.h"
#include "app/wrapper/WatermarkFontPlan.h"
#include "tests/support/FontCoverage.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

// Each case pairs a charset byte with a text and whether InCharsetCodePage finds every character
// of that text in the charset's code page. The same text gives different answers under different
// charsets, so the answer depends on the pair and not on the text alone. Plain ASCII under 128 and
// a lone private-use character under 0 are both expected to be false.
TEST(WatermarkFontPlan, CodePageOfTheCharset) {
  struct Case {
    uint8_t charset;
    WideString text;
    bool inCodePage;
  };
  const Case cases[] = {
      {0, u"Plain Caf\u00E9", true},
      {1, u"Plain Caf\u00E9", true},
      {0, u"\u0391\u039B\u03A6\u0391", false},
      {161, u"\u0391\u039B\u03A6\u0391 1", true},
      {161, u"Caf\u00E9", false},
      {204, u"\u041F\u0420\u0418\u0412\u0415\u0422", true},
      {238, u"\u0141\u00F3d\u017A", true},
      {0, u"\u0141\u00F3d\u017A", false},
      {128, u"ABC", false},
      {0, u"\uE000", false},
  };
  // The charset is cast to int in the failure message because a uint8_t streamed into an ostream
  // prints as a character, not as its number.
  for (const auto& c : cases) EXPECT_EQ(InCharsetCodePage(c.charset, c.text), c.inCodePage) << int(c.charset);
}

// Each test gets its own scratch folder and its own PDF library object. Settings builds the
// watermark settings that every case starts from.
class WatermarkFontTest : public ::testing::Test {
 protected:
  // Turns on a text watermark with the given text, placing Family and Charset into the font and
  // fixing the other font fields at 24 and zeros. It sets both leftInches and topInches to 1.
  FinishSettings Settings(const std::string& Family, int Charset, const std::string& Text) const {
    FinishSettings finish;
    finish.values.addWatermark = true;
    finish.values.textWatermark = true;
    finish.values.watermarkText = Text;
    finish.values.font = {Family, 24, 0, Charset, 0};
    finish.leftInches = 1;
    finish.topInches = 1;
    return finish;
  }
  testenv::ScratchDir FDir;
  TPDFLibrary FLibrary;
};

// The subset flag says whether the plan falls back to a Type0 subset instead of the charset's code
// page. When sameFace is false, the face kept is not the family that was asked for.
TEST_F(WatermarkFontTest, DrawnInTheCodePageOrAsASubsetInAFaceThatHoldsTheText) {
  REQUIRE_FIXTURE_TOOLS();
  struct Case {
    const char* family;
    int charset;
    const char* text;
    bool subset;
    bool sameFace;  // the chosen face holds the text
  };
  const Case cases[] = {
      {"DejaVu Sans", 161, "\u0391\u039B\u03A6\u0391", false, true},
      {"Liberation Sans", 204, "\u041F\u0420\u0418\u0412\u0415\u0422", false, true},
      {"DejaVu Sans", 0, "\u041F\u0420\u0418\u0412\u0415\u0422", true, true},
      {"D050000L", 161, "\u03A9\u039C\u0395\u0393\u0391", false, false},
      {"Liberation Sans", 0, "\u6C34\u5370", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FinishSettings finish = Settings(c.family, c.charset, c.text);
    // On success PrepareFinishSettings returns an empty string and fills finish.textFont. It has
    // to run before FinishOutputFile, which draws with that plan.
    ASSERT_EQ(PrepareFinishSettings(finish), "");
    ASSERT_TRUE(finish.textFont && finish.textFont->usable);
    EXPECT_EQ(finish.textFont->subset, c.subset);
    // Compares the chosen face's wide name with the family converted from UTF-8. A different name
    // is the sign that another face was chosen.
    EXPECT_EQ(finish.textFont->font.Name == zenta::WideFromUtf8(c.family), c.sameFace);
    const fs::path out = FDir / "out.pdf";
    // A fresh one-page PDF overwrites out.pdf on each pass, so every case watermarks an unmarked
    // page.
    pdffixture::WritePdf({.name = "Page", .pages = 1}, out);
    ASSERT_EQ(FinishOutputFile(FLibrary, out.string(), finish, {}), "");
    EXPECT_TRUE(pdforacle::QpdfCheck(out.string()).ok);
    const std::string text = pdforacle::RunExpecting({"pdftotext", out.string(), "-"}, {0}).out;
    // pdftotext finds the watermark only if the embedded font maps its glyphs back to the same
    // characters, whichever road the plan took.
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

// A family and style installed as a Type 1 program with its AFM draws the watermark in it, the
// program embedded whole, when its encoding holds the text: pdffonts lists an embedded Type 1
// font, pdftotext gives the text back, pdftoppm draws it. Other texts and families take the other
// roads.
TEST_F(WatermarkFontTest, InstalledType1ProgramsDrawTheTextTheyHold) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("pdftotext");
  // The Type 1 cases read program files from this folder. When the folder is absent, CI counts it
  // as a failure and other runs skip the test.
  if (!fs::exists("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1")) {
    if (testenv::UnderCI()) FAIL() << "fonts-urw-base35 missing";
    GTEST_SKIP() << "fonts-urw-base35 not installed";
  }
  struct Case {
    const char* family;
    int style;
    int charset;
    const char* text;
    const char* program;  // the Type 1 program embedded; "" for none
  };
  // The family is matched without regard to letter case ("nimbus roman"), and the style bits
  // choose the program file: bold alone on URW Gothic gives the Demi program. The charset 204 text
  // and the DejaVu family both expect no Type 1 program.
  const Case cases[] = {
      {"Nimbus Sans", 0, 0, "Caf\u00E9 \u20AC 10 \u2013 draft", "NimbusSans-Regular.t1"},
      {"nimbus roman", kFontBold | kFontItalic, 1, "Confidential", "NimbusRoman-BoldItalic.t1"},
      {"URW Gothic", kFontBold, 0, "Copy", "URWGothic-Demi.t1"},
      {"Nimbus Sans", 0, 204, "\u041F\u0420\u0418\u0412\u0415\u0422", ""},
      {"DejaVu Sans", 0, 0, "Copy", ""},
  };
  const fs::path source = FDir / "source.pdf";
  pdffixture::WritePdf({.name = "Page", .pages = 1}, source);
  // The unmarked page's render is the baseline that each marked page is compared against, pixel by
  // pixel.
  const pdforacle::Raster unmarked = pdforacle::RenderPage(source, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FinishSettings finish = Settings(c.family, c.charset, c.text);
    finish.values.font.style = c.style;
    ASSERT_EQ(PrepareFinishSettings(finish), "");
    ASSERT_TRUE(finish.textFont && finish.textFont->usable);
    EXPECT_EQ(fs::path(finish.textFont->type1Program).filename().string(), c.program);
    const fs::path out = FDir / "out.pdf";
    // The same unmarked source is copied over out.pdf on each pass, so no earlier watermark
    // carries over.
    fs::copy_file(source, out, fs::copy_options::overwrite_existing);
    ASSERT_EQ(FinishOutputFile(FLibrary, out.string(), finish, {}), "");
    EXPECT_TRUE(pdforacle::QpdfCheck(out.string()).ok);
    const std::string fonts = pdforacle::RunExpecting({"pdffonts", out.string()}, {0}).out;
    const std::string name = fs::path(c.program).stem().string();
    // pdffonts starts each row with the font's name, and matching the name plus a space keeps a
    // longer name with the same prefix from matching. When a case has no program the name is
    // empty, so listed && !name.empty() is false, which matches the expectation.
    const bool listed = fonts.find(name + " ") != std::string::npos;
    EXPECT_EQ(listed && !name.empty(), *c.program != '\0') << fonts;
    if (*c.program != '\0') {
      // Reading from the font's name onward, the tokens are the name, then "Type" into kind and
      // "1" into field, then the encoding, then the embedded column. A row "NimbusSans-Regular
      // Type 1 <encoding> yes ..." gives the string "Type 1 yes".
      std::istringstream row(fonts.substr(fonts.find(name + " ")));
      std::string field, kind, encoding, embedded;
      row >> field >> kind >> field >> encoding >> embedded;
      EXPECT_EQ(kind + " " + field + " " + embedded, "Type 1 yes") << fonts;
    }
    const std::string text = pdforacle::RunExpecting({"pdftotext", out.string(), "-"}, {0}).out;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    const auto render =
        pdforacle::RunExpecting({"pdftoppm", "-r", "36", "-gray", out.string(), (FDir / "r").string()}, {0});
    // Any message that pdftoppm writes to stderr while drawing the page fails the case.
    EXPECT_EQ(render.err, "");
    const pdforacle::Raster marked = pdforacle::RenderPage(out, 1);
    ASSERT_EQ(marked.gray.size(), unmarked.gray.size());
    int darker = 0;
    // Counts pixels at least 65 gray levels darker than on the unmarked page. A marked 120 against
    // an unmarked 200 counts (184 < 200); 140 against 200 does not (204). More than 20 such pixels
    // show that glyphs were drawn.
    for (size_t i = 0; i < marked.gray.size(); ++i) darker += marked.gray[i] + 64 < unmarked.gray[i];
    EXPECT_GT(darker, 20);
  }
}

TEST_F(WatermarkFontTest, TextNoFaceHoldsStopsTheRunBeforeItStarts) {
  // CharacterNoFaceHolds gives a character that no installed face covers, or an empty string when
  // every candidate is covered.
  const std::string missing = testenv::CharacterNoFaceHolds();
  if (missing.empty()) GTEST_SKIP() << "every private-use candidate is held by some face";
  // Both the character alone and the character inside other text are refused: one uncovered
  // character is enough, and the message quotes the whole text.
  for (const std::string& text : {missing, "Mark " + missing}) {
    FinishSettings finish = Settings("DejaVu Sans", 0, text);
    EXPECT_EQ(PrepareFinishSettings(finish),
              "No installed font can draw the watermark text \"" + text + "\".");
    // textFont is filled in even when the text is refused; it is only marked unusable.
    EXPECT_FALSE(finish.textFont->usable);
  }
  // Without a text watermark nothing is planned.
  FinishSettings finish = Settings("DejaVu Sans", 0, missing);
  // With addWatermark off, the uncovered text no longer matters: preparation succeeds and plans no
  // font at all.
  finish.values.addWatermark = false;
  EXPECT_EQ(PrepareFinishSettings(finish), "");
  EXPECT_FALSE(finish.textFont.has_value());
}

}  // namespace
}  // namespace folivane
