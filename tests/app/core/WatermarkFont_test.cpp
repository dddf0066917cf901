// The text watermark's font: the code page of the font's character set decides between a font in
// that code page and a Type0 subset, a face that lacks the text gives way to one that holds it,
// and a text no installed face holds stops the run before it starts. Read back by pdftotext.
#include <gtest/gtest.h>

#include <filesystem>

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
  for (const auto& c : cases) EXPECT_EQ(InCharsetCodePage(c.charset, c.text), c.inCodePage) << int(c.charset);
}

class WatermarkFontTest : public ::testing::Test {
 protected:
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
    ASSERT_EQ(PrepareFinishSettings(finish), "");
    ASSERT_TRUE(finish.textFont && finish.textFont->usable);
    EXPECT_EQ(finish.textFont->subset, c.subset);
    EXPECT_EQ(finish.textFont->font.Name == zenta::WideFromUtf8(c.family), c.sameFace);
    const fs::path out = FDir / "out.pdf";
    pdffixture::WritePdf({.name = "Page", .pages = 1}, out);
    ASSERT_EQ(FinishOutputFile(FLibrary, out.string(), finish, {}), "");
    EXPECT_TRUE(pdforacle::QpdfCheck(out.string()).ok);
    const std::string text = pdforacle::RunExpecting({"pdftotext", out.string(), "-"}, {0}).out;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST_F(WatermarkFontTest, TextNoFaceHoldsStopsTheRunBeforeItStarts) {
  const std::string missing = testenv::CharacterNoFaceHolds();
  if (missing.empty()) GTEST_SKIP() << "every private-use candidate is held by some face";
  for (const std::string& text : {missing, "Mark " + missing}) {
    FinishSettings finish = Settings("DejaVu Sans", 0, text);
    EXPECT_EQ(PrepareFinishSettings(finish),
              "No installed font can draw the watermark text \"" + text + "\".");
    EXPECT_FALSE(finish.textFont->usable);
  }
  // Without a text watermark nothing is planned.
  FinishSettings finish = Settings("DejaVu Sans", 0, missing);
  finish.values.addWatermark = false;
  EXPECT_EQ(PrepareFinishSettings(finish), "");
  EXPECT_FALSE(finish.textFont.has_value());
}

}  // namespace
}  // namespace folivane
