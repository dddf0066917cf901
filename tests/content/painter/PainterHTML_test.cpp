// HTML-like text through the painter's renderer.
#include <gtest/gtest.h>

#include "tests/content/painter/PainterTestSupport.h"

namespace {

using paintertest::PainterTest;

class PainterHTMLTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    painter.SetHTMLNormalFont(normal.get());
    painter.SetHTMLBoldFont(bold.get());
    painter.SelectFont(normal.get(), 10);  // 5 points a character, lines 10 high (ascent 8, descent 2)
  }
  std::unique_ptr<zenta::TPDFFont> normal = paintertest::FixedFont("F1");
  std::unique_ptr<zenta::TPDFFont> bold = paintertest::Courier("FCourier");  // 6 points a character
};

TEST_F(PainterHTMLTest, MeasuresLinesWidthAndHeight) {
  EXPECT_EQ(painter.GetHTMLTextLineCount(100, u"one <b>two</b><br>three"), 2);
  EXPECT_DOUBLE_EQ(painter.GetHTMLTextWidth(100, u"one <b>two</b><br>three"), 5 * 4 + 6 * 3);
  // The bold line is as high as Courier's box at 10 points.
  EXPECT_DOUBLE_EQ(painter.GetHTMLTextHeight(100, u"<b>x</b><br>y"), 10.55 + 10);
  EXPECT_DOUBLE_EQ(painter.GetHTMLTextHeightWithDescent(100, u"x<br>y"), 20 + 2);
  EXPECT_EQ(painter.GetHTMLTextLineCount(22, u"aaa bbb ccc"), 3);  // wrapped at spaces
  EXPECT_EQ(painter.GetHTMLTextLineCount(100, u""), 0);
  painter.SetTextSpacing(3);
  EXPECT_DOUBLE_EQ(painter.GetHTMLTextHeight(100, u"x<p>y"), 10 + 3 + 10);
  EXPECT_DOUBLE_EQ(painter.GetHTMLLimitedTextHeight(100, 15, u"x<br>y<br>z"), 10);
  EXPECT_EQ(painter.SelFont(), normal.get());  // measuring leaves the font as it was
}

TEST_F(PainterHTMLTest, DrawsRunsInTheirFontsColoursAndUnderlines) {
  painter.SetHTMLTagEquivalent("strong", "b");
  painter.DrawHTMLText(
      10, 100, 200, u"a <strong>b</strong> <font color=\"#FF0000\" size=\"20\">c</font> <u>d</u> &lt;&amp;");
  const std::string text = Written();
  EXPECT_NE(text.find("/F1 10 Tf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("/FCourier 10 Tf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("/F1 20 Tf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 0 0 rg\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(<&)Tj"), std::string::npos) << text;
  EXPECT_NE(text.find(" l S\n"), std::string::npos) << text;  // the underline
  // The tallest run sets the baseline: ascent 16 below the top.
  EXPECT_NE(text.find("1 0 0 1 10 84 Tm\n(a)Tj"), std::string::npos) << text;
}

TEST_F(PainterHTMLTest, BoxGivesBackWhatDidNotFit) {
  const zenta::WideString rest = painter.DrawHTMLTextBox(0, 100, 100, 25, u"one<br><b>two<br>three</b>");
  EXPECT_EQ(rest, u"<b>three</b>");
  EXPECT_NE(Written().find("(one)Tj"), std::string::npos);
  EXPECT_EQ(Written().find("(three)Tj"), std::string::npos);
}

TEST_F(PainterHTMLTest, MalformedMarkupIsReadAsFarAsItGoes) {
  const char16_t* inputs[] = {u"<",
                              u"<<>>",
                              u"a<b",
                              u"&#99999999;&#0;&;&&",
                              u"<font size=\"-5\" color=\"#zz\">x",
                              u"</font></b></i><p/><br/>",
                              u"<font size=1e308>x</font>"};
  std::vector<std::u16string> texts(std::begin(inputs), std::end(inputs));
  texts.push_back({0xD800, u'<', u'b', u'>', 0xDC00});  // lone surrogates
  for (const std::u16string& input : texts) {
    EXPECT_GE(painter.GetHTMLTextHeight(50, input), 0);
    painter.DrawHTMLText(0, 100, 50, input);
  }
  // What was drawn passes the stream check when the test ends.
}

}  // namespace
