// Text boxes, fit boxes, comb cells, text arcs and spaced text.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "tests/content/painter/PainterTestSupport.h"

namespace {

using paintertest::PainterTest;
using zenta::TPDFAlignment;

// The sizes of the "Tf" lines of a stream, in order.
std::vector<double> FontSizes(const std::string& text) {
  std::vector<double> sizes;
  const std::regex pattern("/F1 ([0-9.]+) Tf");
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    sizes.push_back(std::stod((*it)[1]));
  }
  return sizes;
}

class PainterBoxTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    painter.SelectFont(font.get(), 10);  // every character 5 points wide, lines 10 points high
  }
  std::unique_ptr<zenta::TPDFFont> font = paintertest::FixedFont();
};

TEST_F(PainterBoxTest, TextBoxKeepsTheLinesThatFit) {
  EXPECT_EQ(painter.DrawWideTextBox(0, 100, 12, 30, u"aa bb cc dd ee", 1, u""), 3);
  EXPECT_TRUE(Written().ends_with("BT\n1 0 0 1 0 102 Tm\n10 TL\n(aa)'\n(bb)'\n(cc)'\nET\n")) << Written();
  painter.Clear();
  painter.PDFPrecNum = 4;
  painter.SelectFont(font.get(), 10);
  EXPECT_EQ(painter.DrawWideTextBox(0, 100, 12, 30, u"aa bb cc dd ee", 4, u""), 1);
  EXPECT_TRUE(Written().ends_with("BT\n1 0 0 1 0 102 Tm\n10 TL\n(aa)'\nET\n")) << Written();
  // Bottom placement of two lines in a box of 40: the last baseline sits 2 above the bottom.
  EXPECT_EQ(painter.DrawWideTextBox(0, 100, 12, 40, u"aa bb", 2, u""), 2);
  EXPECT_TRUE(Written().ends_with("1 0 0 1 0 82 Tm\n10 TL\n(aa)'\n(bb)'\nET\n")) << Written();
  // With lines closer than their height the count that fits may reach the count wrapped: no line
  // is dropped then.
  painter.SetTextSpacing(-2);
  EXPECT_EQ(painter.DrawWideTextBox(0, 100, 12, 25, u"aa bb cc", 1, u""), 3);
  painter.SetTextSpacing(0);
  // Nothing fits: nothing drawn.
  const std::string before = Written();
  EXPECT_EQ(painter.DrawWideTextBox(0, 100, 12, 5, u"aa bb", 0, u""), 0);
  EXPECT_EQ(Written(), before);
}

TEST_F(PainterBoxTest, FitBoxGrowsOnlyWhenAllowed) {
  painter.FitWideTextBox(0, 100, 100, 100, u"ab", 0, u"");
  for (double size : FontSizes(Written())) EXPECT_LE(size, 10);
  painter.Clear();
  painter.PDFPrecNum = 4;
  painter.SelectFont(font.get(), 10);
  painter.FitWideTextBox(0, 100, 100, 100, u"ab", 1000, u"");
  const auto sizes = FontSizes(Written());
  ASSERT_FALSE(sizes.empty());
  EXPECT_GT(sizes.front(), 10);
  EXPECT_LE(sizes.front() * 1.0, 100.0);  // one line of height = size fits the box
  EXPECT_EQ(painter.TextSize(), 10);      // the size given comes back
  painter.FitTextBox(0, 100, 10, 100, "abcd", 3, "");
  EXPECT_EQ(painter.TextSize(), 10);
  EXPECT_NEAR(FontSizes(Written()).back(), 5, 0.05);  // four characters in 10 points
}

// Hostile boxes end, write no non-finite number and leave the size as it was.
TEST_F(PainterBoxTest, FitSearchesAreBounded) {
  struct Case {
    double width, height, charSpacing;
    const char16_t* text;
    int options;
  } cases[] = {{0, 100, 0, u"ab cd", 0},   {100, 100, 5, u"ab cd", 0}, {10, 100, 0, u"unbreakable", 100},
               {100, 0, 0, u"ab", 0},      {0, 0, 5, u"ab", 1103},     {1e300, 1e300, 0, u"ab", 1000},
               {-5, 10, -3, u"a b c", 103}};
  for (const Case& c : cases) {
    painter.SetTextCharSpacing(c.charSpacing);
    painter.FitWideTextBox(0, 100, c.width, c.height, c.text, c.options, u"");
    painter.FitTextBox(0, 100, c.width, c.height, zenta::Utf8FromWide(c.text), c.options % 1000, "");
    EXPECT_EQ(painter.TextSize(), 10);
  }
  painter.DrawTextArc(50, 50, 0, 0, "ab", 0);
  painter.DrawWideTextArc(50, 50, std::nan(""), 0, u"ab", 0);
  EXPECT_EQ(Written().find("nan"), std::string::npos);
}

TEST_F(PainterBoxTest, CombCells) {
  painter.TextAlign = TPDFAlignment::paRight;
  painter.WideComb(0, 100, 50, 10, u"abc", 5);
  // Cells of 10 points: the three characters (5 points wide) centred in the last three cells.
  const std::regex pattern("1 0 0 1 ([0-9.]+) [0-9.]+ Tm");
  std::vector<double> starts;
  const std::string text = Written();
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    starts.push_back(std::stod((*it)[1]));
  ASSERT_EQ(starts.size(), 3u) << text;
  EXPECT_EQ(painter.TextAlign, TPDFAlignment::paRight);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], 22.5 + 10.0 * static_cast<double>(i), 0.01);
}

TEST_F(PainterBoxTest, TurnedBoxAndTextArc) {
  EXPECT_EQ(painter.DrawRotatedWideTextBox(10, 20, 12, 30, 90, u"aa", 1, u""), 1);
  EXPECT_TRUE(Written().starts_with("1 0 0 1 10 20 cm\n0 1 -1 0  0 0 cm\n")) << Written();
  EXPECT_TRUE(Written().ends_with("ET\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -20 cm\n")) << Written();
  painter.Clear();
  painter.PDFPrecNum = 4;
  painter.SelectFont(font.get(), 10);
  // Two characters of 5 points on a circle of circumference 100 from the top, clockwise: the first
  // turned by -9 degrees, the second by -27.
  painter.DrawWideTextArc(0, 0, 50 / M_PI, 0, u"ab", 0);
  const std::string text = Written();
  EXPECT_NE(text.find("0.98768834 -0.15643447 0.15643447 0.98768834  "), std::string::npos) << text;
  EXPECT_NE(text.find("0.89100652 -0.4539905 0.4539905 0.89100652  "), std::string::npos) << text;
}

TEST_F(PainterBoxTest, SpacedText) {
  painter.DrawSpacedText(10, 20, 0, "abc", {7, 8});  // the third advance is missing: 0
  EXPECT_TRUE(Written().ends_with("BT\n1 0 0 1 10 20 Tm\n0 0 Td\n(a)Tj\n7 0 Td\n(b)Tj\n8 0 Td\n(c)Tj\nET\n"))
      << Written();
  EXPECT_EQ(painter.LastTextX(), 10 + 15);
  painter.Clear();
  painter.PDFPrecNum = 4;
  painter.SelectFont(font.get(), 10);
  painter.TextUnderline = zenta::TPDFUnderlineStyle::usSingle;
  painter.DrawSpacedText(10, 20, 900, "ab", {});
  // Turned: the underline is drawn in the turned frame, before the turn is undone.
  EXPECT_TRUE(Written().starts_with("1 0 0 1 10 20 cm\n0 1 -1 0  0 0 cm\n")) << Written();
  EXPECT_TRUE(Written().ends_with("0 -1.25 m 10 -1.25 l S\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -20 cm\n"))
      << Written();
}

}  // namespace
