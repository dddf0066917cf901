// Colours, line style, paths, shapes and transformations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/content/painter/PainterTestSupport.h"

namespace {

using paintertest::PainterTest;
using zenta::TPDFPainter;

// One golden case: draw runs on a painter just cleared and set to four decimals, and expected is
// the entire stream.
struct ShapeCase {
  const char* name;
  std::function<void(TPDFPainter&)> draw;  // after Clear
  std::string expected;
};

// Stroke black, fill white, width 1 and a solid dash: what the first shape after Clear writes
// before its path.
const std::string kLineState = "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n";

TEST_F(PainterTest, ShapesGolden) {
  const ShapeCase cases[] = {
      {"rectangle after clear", [](TPDFPainter& p) { p.Rectangle(10, 100, 50, 20, true, false); },
       kLineState + "10 80 50 20 re\nf\n"},
      {"second rectangle writes no state",
       [](TPDFPainter& p) {
         p.Rectangle(10, 100, 50, 20, true, false);
         // The state is already written, so the second rectangle writes only its path and S. The y
         // of 100 is the top, so both start at 100 - 20 = 80.
         p.Rectangle(10, 100, 50, 20, false, true);
       },
       kLineState + "10 80 50 20 re\nf\n10 80 50 20 re\nS\n"},
      {"filled circle leaves the line state pending",
       [](TPDFPainter& p) {
         // A fill needs only the fill colour; DrawLine later writes the stroke colour, width and
         // dash. The curves use 10 * 0.55228 = 5.5228 as the control offset.
         p.Circle(0, 0, 10, true, false);
         p.DrawLine(0, 0, 5, 5);
       },
       "1 1 1 rg\n-10 0 m\n-10 -5.5228 -5.5228 -10 0 -10 c\n5.5228 -10 10 -5.5228 10 0 c\n"
       "10 5.5228 5.5228 10 0 10 c\n-5.5228 10 -10 5.5228 -10 0 c\nf\n0 0 0 RG\n1 w\n[] 0 d\n0 0 m 5 5 l "
       "S\n"},
      {"painting with no path keeps the fill colour pending",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         p.SetFillColor(1, 0, 0);
         // With no path this writes nothing, and the red stays pending until the real path is
         // painted.
         p.DrawPath(true, false);
         p.StartPath(0, 0);
         p.AddLineToPath(10, 0);
         p.AddLineToPath(10, 10);
         p.ClosePath();
         p.DrawPath(true, false);
       },
       "1 0 0 rg\n0 0 m\n10 0 l\n10 10 l\nh\nf\n"},
      {"half circle: two quarters clockwise from the top",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         // Angles run clockwise from the top: 0 is (0, 10) and 180 is (0, -10), reached through
         // (10, 0).
         p.Arc(0, 0, 10, 0, 180, false, false, true, false);
       },
       "0 10 m\n5.5228 10 10 5.5228 10 0 c\n10 -5.5228 5.5228 -10 0 -10 c\nS\n"},
      {"backwards sweep in quarters too",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         // A sweep from 180 back to 0 starts at the bottom and passes (10, 0) on its way to the
         // top.
         p.Arc(0, 0, 10, 180, 0, false, false, true, false);
       },
       "0 -10 m\n5.5228 -10 10 -5.5228 10 0 c\n10 5.5228 5.5228 10 0 10 c\nS\n"},
      {"arc of 100 degrees: a quarter and ten",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         // Filled as a pie from the centre: one quarter, then a 10 degree piece ending at (10 sin
         // 100, 10 cos 100) = (9.8481, -1.7365).
         p.Arc(0, 0, 10, 0, 100, true, true, false, false);
       },
       "0 0 m\n0 10 l\n5.5228 10 10 5.5228 10 0 c\n10 -0.5821 9.9492 -1.1632 9.8481 -1.7365 c\nh\nf\n"},
      {"zero, NaN and infinite sweeps draw nothing",
       [](TPDFPainter& p) {
         p.Arc(0, 0, 10, 30, 30, false, false, true, false);
         p.Arc(0, 0, 10, 0, std::nan(""), false, false, true, false);
         p.Arc(0, 0, 10, 0, INFINITY, false, false, true, false);
         p.EllipticArc(0, 0, 0, 10, 0, 90, false, false, true, false);
         p.Rectangle(std::nan(""), 0, 1, 1, true, true);
       },
       "\n"},
      {"a huge sweep stays a few segments",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         // A sweep of 1e300 comes out as four quarters, one full circle.
         p.Arc(0, 0, 10, 0, 1e300, false, false, true, false);
       },
       "0 10 m\n5.5228 10 10 5.5228 10 0 c\n10 -5.5228 5.5228 -10 0 -10 c\n-5.5228 -10 -10 -5.5228 -10 0 c\n"
       "-10 5.5228 -5.5228 10 0 10 c\nS\n"},
      {"rounded rect radii limited to half the size",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         // Radii of 50 are cut to 10 and 5, half of the 20 by 10 size. The control offsets follow:
         // 5 - 5 * 0.55228 = 2.2386.
         p.RoundedRect(0, 10, 20, 10, 50, 50, true, false);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n0 5 m\n0 2.2386 4.4772 0 10 0 c\n10 0 l\n15.5228 0 20 2.2386 20 5 c\n20 5 "
       "l\n"
       "20 7.7614 15.5228 10 10 10 c\n10 10 l\n4.4772 10 0 7.7614 0 5 c\n0 5 l\nf\n"},
      {"rotated rectangle turns by degrees",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         // Turned 90 degrees about (0, 0), the 10 by 5 rectangle's corners become (0, 0), (-5, 0),
         // (-5, 10) and (0, 10).
         p.RotatedRectangle(0, 0, 10, 5, 90, false, true);
       },
       "0 0 m\n-5 0 l\n-5 10 l\n0 10 l\nh\nS\n"},
      {"arc appended from the current point",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         p.StartPath(10, 0);
         p.AddArcToPath(0, 0, 90);
         // The radius is sqrt(5^2 + 10^2), about 11.18. The curve ends at (-15, -5), the point (0,
         // -10) turned a quarter clockwise about (-5, 0).
         p.AddArcToPath(-5, 0, 90);  // from the end point (0, -10), not from its centre
         p.DrawPath(false, true);
       },
       "10 0 m\n10 -5.5228 5.5228 -10 0 -10 c\n-5.5228 -12.7614 -12.2386 -10.5228 -15 -5 c\nS\n"},
      {"arc from the centre adds nothing",
       [](TPDFPainter& p) {
         p.HideLineProperties();
         p.StartPath(3, 4);
         // The centre equals the current point, so the radius is zero and only the moveto is
         // written.
         p.AddArcToPath(3, 4, 90);
         p.DrawPath(false, true);
       },
       "3 4 m\nS\n"},
      {"a non-finite point spoils the path",
       [](TPDFPainter& p) {
         p.StartPath(0, 0);
         // One NaN point discards the whole path, and no state is written either.
         p.AddLineToPath(std::nan(""), 1);
         p.DrawPath(true, true);
       },
       "\n"},
      {"clip",
       [](TPDFPainter& p) {
         p.SaveState();
         p.StartPath(0, 0);
         p.AddLineToPath(1, 1);
         // W* n sets the even-odd clip without painting, and q ... Q bounds it.
         p.SetClippingPathEvenOdd();
         p.LoadState();
       },
       "q\n0 0 m\n1 1 l\nW* n\nQ\n"},
      {"transformations",
       [](TPDFPainter& p) {
         p.SaveState();
         p.Scale(2);
         // Rotate(5, 6, 90) writes the turn about (5, 6) as 0 1 -1 0 5 6 with its own cm line.
         p.Rotate(5, 6, 90);
         p.LoadState();
       },
       "q\n2 0 0 2 0 0 cm\n0 1 -1 0  5 6 \ncm\nQ\n"},
  };
  // Clear and the precision are reset for each case, so each expectation is the whole stream of
  // that case alone.
  for (const ShapeCase& c : cases) {
    painter.Clear();
    painter.PDFPrecNum = 4;
    c.draw(painter);
    EXPECT_EQ(Written(), c.expected) << c.name;
    EXPECT_TRUE(contentcheck::WellFormedContent(Written(), resources)) << c.name;
  }
}

TEST_F(PainterTest, LineStyle) {
  painter.SetLineDash(3, 2);
  EXPECT_EQ(painter.LineDash(), "[ 3 2 ] 0 d");
  // A dash of 0.05 comes out solid.
  painter.SetLineDash(0.05, 2);
  EXPECT_EQ(painter.LineDash(), "[] 0 d");
  struct DashCase {
    const char* text;
    bool accepted;
    const char* line;
  } dashes[] = {
      {"3 2", true, "[ 3 2] 0 d"}, {"", true, "[] 0 d"},          {"  1.5   .5 ", true, "[ 1.5 .5] 0 d"},
      {"3 a", false, nullptr},     {"3 2 ] [ 4", false, nullptr}, {"1e5", false, nullptr},
      {"1,5", false, nullptr},     {"-1 2", false, nullptr},      {"0 0", false, nullptr},
      {"3\n2", false, nullptr},    {"nan", false, nullptr},       {"1..2", false, nullptr}};
  for (const DashCase& d : dashes) {
    // Each text starts from solid, so a rejected one must leave "[] 0 d": only non-negative,
    // non-zero numbers separated by spaces are accepted.
    painter.SetLineDash("[] 0 d");
    EXPECT_EQ(painter.SetLineDashEx(d.text), d.accepted) << d.text;
    EXPECT_EQ(painter.LineDash(), d.accepted ? d.line : "[] 0 d") << d.text;
  }
  // Cap 7 and join -1 come out as 2 and 0, and width -2.5 as 2.5 (2500 thousandths), as the
  // written line with its 10 miter limit shows.
  painter.SetLineCap(7);
  painter.SetLineJoin(-1);
  painter.SetLineWidth(-2.5);
  EXPECT_EQ(painter.GetLineWidth(), 2.5);
  EXPECT_EQ(painter.LineWidthThou(), 2500);
  painter.DrawLine(0, 0, 1, 1);
  EXPECT_EQ(Written(), "0 0 0 RG\n10 M 2.5 w 2 J 0 j\n[] 0 d\n0 0 m 1 1 l S\n");
}

TEST_F(PainterTest, FillAndTextColoursShareOneSlot) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 10);
  painter.HideLineProperties();
  painter.SetFillColor(0, 0, 1);
  painter.Rectangle(0, 10, 10, 10, true, false);
  painter.DrawWideText(0, 20, u"A");
  painter.Rectangle(0, 40, 10, 10, true, false);
  // The text's black replaced the blue in the shared slot, so the second fill writes blue again.
  EXPECT_EQ(Written(),
            "0 0 1 rg\n0 0 10 10 re\nf\n0 Tr\n/F1 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n"
            "1 0 0 1 0 20 Tm\n(A)Tj\nET\n0 0 1 rg\n0 30 10 10 re\nf\n");
}

}  // namespace
