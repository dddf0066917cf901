// The painter's output primitives, lifecycle, change reports and state text.
#include <gtest/gtest.h>

#include <regex>

#include "tests/content/painter/PainterTestSupport.h"

namespace {

using paintertest::PainterTest;
using zenta::TPDFPainter;

// A fresh painter's source is a single line feed.
TEST_F(PainterTest, NewPainterHoldsOneLineFeed) { EXPECT_EQ(Written(), "\n"); }

// Non-empty text that does not end in a space gets one added, and then a line feed. So "q" becomes
// "q \n", text ending in a space keeps just its own, and "" becomes "\n".
TEST_F(PainterTest, SetSourceEndsOldTextWithOneSpace) {
  checkStream = false;  // the loaded texts are fragments, not whole streams
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {{"q", "q \n"}, {"1 0 0 1 0 0 cm ", "1 0 0 1 0 0 cm \n"}, {"", "\n"}, {"ET\n", "ET\n \n"}};
  for (const Case& c : cases) {
    painter.SetSource(c.source);
    EXPECT_EQ(Written(), c.expected) << c.source;
  }
}

TEST_F(PainterTest, OutputPrimitives) {
  painter.WriteLine("", '\n');
  EXPECT_EQ(Written(), "\n");
  // Parentheses, backslash, tab and carriage return are escaped inside the literal.
  painter.WriteLiteralString("a()\\\tb\r", "Tj");
  EXPECT_EQ(Written(), "(a\\(\\)\\\\\\tb\\r)Tj\n");
  checkStream = false;  // a lone Tj
  struct Number {
    double value;
    const char* text;
  } numbers[] = {{1.23456, "1.2346 "},
                 {2.5, "2.5 "},
                 {3, "3 "},
                 {0, "0 "},
                 {-0.00001, "0 "},
                 {1e20, "100000000000000000000 "}};
  // Numbers are rounded to four places with trailing zeros dropped. -0.00001 prints as "0", 1e20
  // is written out in full, and every number ends with a space.
  for (const Number& n : numbers) EXPECT_EQ(painter.NumberToText(n.value), n.text) << n.value;
}

// Changes made inside BeginUpdate and EndUpdate are held back until the update ends, when one
// report covers them all.
TEST_F(PainterTest, ChangeReportsOncePerUpdate) {
  int reports = 0;
  painter.OnChange = [&reports](TPDFPainter&) { ++reports; };
  painter.BeginUpdate();
  painter.DoChange();
  painter.SaveState();
  painter.LoadState();
  EXPECT_EQ(reports, 0);
  painter.EndUpdate();
  EXPECT_EQ(reports, 1);
  painter.EndUpdate();  // nothing drawn: still one report
  EXPECT_EQ(reports, 2);
  painter.Clear();  // ends an update and reports
  EXPECT_EQ(reports, 3);
}

// After LoadState, the next text writes the mode, font, colour, scaling, rise and spacing again
// before BT, as the expected tail after "Q" shows.
TEST_F(PainterTest, LoadStateMakesTheNextTextWriteItsStateAgain) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 12);
  painter.DrawWideText(10, 10, u"A");
  painter.SaveState();
  painter.LoadState();
  painter.DrawWideText(10, 30, u"B");
  const std::string text = Written();
  const std::string afterQ = text.substr(text.find("Q\n"));
  EXPECT_EQ(afterQ,
            "Q\n0 Tr\n/F1 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 10 30 Tm\n(B)Tj\nET\n");
}

// Every setting gets an awkward value: thirds, many digits, a tiny spacing and a huge distance.
// GetState must write them with 26 tabs and no exponent form, and SetState must read them back
// exactly.
TEST_F(PainterTest, StateTextRestoresEveryField) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 1.0 / 3);
  painter.SetTextColor(0.1, 0.2, 0.3);
  painter.SetFillColor(0.25, 0.5, 0.75, 0.125);
  painter.SetLineColor("/Sep CS 0.5 SCN");
  painter.SetLineWidth(2.0 / 3);
  painter.SetLineDash(3, 4);
  painter.SetTextScaling(87.654321);
  painter.SetTextCharSpacing(0.123456789);
  painter.SetTextWordSpacing(-1.5);
  painter.SetHighlightColor(1, 0, 0);
  painter.SetUnderlineColor(0, 1, 0);
  painter.SetUnderlineCustomDash("2 1", 0.5);
  painter.SetTextMode(5);
  painter.TextAlign = zenta::TPDFAlignment::paLastJustified;
  painter.SetTextSpacing(1e-7);
  painter.TextUnderline = zenta::TPDFUnderlineStyle::usOver;
  painter.TextHighlight = zenta::TPDFHighlightStyle::hsRounded;
  painter.SetTextRise(1.0 / 7);
  painter.SetUnderlineWidth(0.0123456789);
  painter.SetUnderlineDistance(123456.789);
  painter.MetaTextAlign = -3;
  const std::string state = painter.GetState();
  EXPECT_EQ(std::count(state.begin(), state.end(), '\t'), 26);
  EXPECT_FALSE(std::regex_search(state, std::regex("[0-9][eE]")));  // no exponent form anywhere

  TPDFPainter other;
  other.SetState(state);
  // Reading the state and writing it again gives the same text.
  EXPECT_EQ(other.GetState(), state);
  EXPECT_EQ(other.SelFont(), font.get());
  EXPECT_EQ(other.TextSize(), 1.0 / 3);
  EXPECT_EQ(other.TextRise(), 1.0 / 7);
  EXPECT_EQ(other.UnderlineWidth(), 0.0123456789);
  EXPECT_EQ(other.TextAlign, zenta::TPDFAlignment::paLastJustified);
  // Every line is written again before it is relied on.
  other.PDFPrecNum = 4;
  // A filled and stroked rectangle writes the stroke colour, fill colour, line settings and dash
  // again, then the path and B.
  other.Rectangle(0, 10, 10, 10, true, true);
  EXPECT_EQ(other.GetSource(),
            "/Sep CS 0.5 SCN\n0.25 0.5 0.75 0.125 k\n10 M 0.6667 w 0 J 0 j\n[ 3 4 ] 0 d\n0 0 10 10 re\nB\n");
}

// A state naming a font that no longer exists restores no font. Short or malformed state text
// reads unparsable numbers as zero.
TEST_F(PainterTest, StateTextFindsNoFontThatIsGoneAndReadsBadNumbersAsZero) {
  std::string state;
  {
    auto font = paintertest::FixedFont("Gone");
    painter.SelectFont(font.get(), 12);
    state = painter.GetState();
  }
  TPDFPainter other;
  other.SetState(state);
  EXPECT_EQ(other.SelFont(), nullptr);
  other.SetState("0\tx12\t\t\t\t\t\tnan\t");  // short and malformed
  EXPECT_EQ(other.TextSize(), 0);
  EXPECT_EQ(other.TextScaling(), 0);
  painter.Clear();  // the font is gone: nothing may name it
}

}  // namespace
