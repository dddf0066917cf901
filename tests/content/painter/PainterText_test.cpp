// Single lines of text: the state lines, the text object, alignment, underlines, rotation, widths
// and kerning.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/content/painter/PainterTestSupport.h"

namespace {

using paintertest::PainterTest;
using zenta::TPDFAlignment;
using zenta::TPDFPainter;
using zenta::TPDFUnderlineStyle;

// The state lines the first text after SelectFont(F1, 12) writes, in this order: render mode, font
// and size, fill colour, scaling, rise, then word and character spacing.
const std::string kFreshState = "0 Tr\n/F1 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n";

// One golden case: a name for the failure message, the drawing calls and the whole stream they
// must leave.
struct TextCase {
  const char* name;
  std::function<void(TPDFPainter&)> draw;  // after Clear and SelectFont (F1, 12)
  std::string expected;
};

// At 12 points every glyph of the fixed font is 500/1000 × 12 = 6 points wide, so "AB" spans 12.
// Each stream is checked inside the loop because TearDown sees only the last one.
TEST_F(PainterTest, TextLinesGolden) {
  auto font = paintertest::FixedFont();
  const TextCase cases[] = {
      {"fresh page", [](TPDFPainter& p) { p.DrawWideText(100, 200, u"AB"); },
       kFreshState + "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\nET\n"},
      {"second text continues the text object",
       [](TPDFPainter& p) {
         p.DrawWideText(100, 200, u"AB");
         p.DrawWideText(100, 180, u"CD");
       },
       kFreshState + "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\n1 0 0 1 100 180 Tm\n(CD)Tj\nET\n"},
      {"a colour between starts a new text object",
       [](TPDFPainter& p) {
         p.DrawWideText(100, 200, u"AB");
         p.SetTextColor(1, 0, 0);
         p.DrawWideText(100, 180, u"CD");
       },
       kFreshState + "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\nET\n1 0 0 rg\nBT\n1 0 0 1 100 180 Tm\n(CD)Tj\nET\n"},
      {"centred without the last character spacing",
       [](TPDFPainter& p) {
         // Only the gap between the two glyphs takes character spacing: 12 + 1 = 13 wide, half of
         // it 6.5, so the text starts at 100 − 6.5 = 93.5.
         p.SetTextCharSpacing(1);
         p.TextAlign = TPDFAlignment::paCenter;
         p.DrawWideText(100, 200, u"AB");
       },
       "0 Tr\n/F1 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n1 Tc 0 Tw\nBT\n1 0 0 1 93.5 200 Tm\n(AB)Tj\nET\n"},
      {"right",
       [](TPDFPainter& p) {
         // Right-aligned text ends at x: it starts at 100 − 12 = 88.
         p.TextAlign = TPDFAlignment::paRight;
         p.DrawWideText(100, 200, u"AB");
       },
       kFreshState + "BT\n1 0 0 1 88 200 Tm\n(AB)Tj\nET\n"},
      {"justified draws as left",
       [](TPDFPainter& p) {
         p.TextAlign = TPDFAlignment::paJustified;
         p.DrawWideText(100, 200, u"AB");
       },
       kFreshState + "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\nET\n"},
      {"double underline",
       [](TPDFPainter& p) {
         // The underline width is 0.0625 per point of size (see TextStateSetters), 0.75 here; both
         // lines run from 100 to 112, the width of the text.
         p.TextUnderline = TPDFUnderlineStyle::usDouble;
         p.SetUnderlineDistance(1);
         p.DrawWideText(100, 200, u"AB");
       },
       kFreshState + "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\nET\n0 0 0 RG\n10 M 0.75 w 0 J 0 j\n[] 0 d\n" +
           "100 197.5 m 112 197.5 l S\n100 195 m 112 195 l S\n"},
      {"strike-out, dashed in underline widths",
       [](TPDFPainter& p) {
         p.TextUnderline = TPDFUnderlineStyle::usStrikeout;
         // The dash is given in underline widths: 2 and 1 become 1.5 and 0.75.
         p.SetUnderlineDash(2, 1);
         p.SetUnderlineColor(0, 0, 1);
         p.DrawWideText(100, 200, u"AB");
       },
       kFreshState + "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\nET\n0 0 1 RG\n10 M 0.75 w 0 J 0 j\n[ 1.5 0.75 ] 0 d\n" +
           "100 203.6 m 112 203.6 l S\n"},
      {"square highlight under the text",
       [](TPDFPainter& p) {
         // The box comes before the text state, so the text paints over it. It starts 0.5 left of
         // the text, is 12 + 2 × 0.5 = 13 wide and 12 high, and its bottom is the descent, 200 −
         // 200/1000 × 12 = 197.6.
         p.TextHighlight = zenta::TPDFHighlightStyle::hsSquare;
         p.DrawWideText(100, 200, u"AB");
       },
       "0 0 0 RG\n0.5 0.5 0.5 rg\n1 w\n[] 0 d\n99.5 197.6 13 12 re\nf\n" + kFreshState +
           "BT\n1 0 0 1 100 200 Tm\n(AB)Tj\nET\n"},
      {"rotated by 90 degrees", [](TPDFPainter& p) { p.DrawRotatedWideText(10, 20, 90, u"AB"); },
       "0 1 -1 0  10 20 cm\n" + kFreshState +
           "BT\n1 0 0 1 0 0 Tm\n(AB)Tj\nET\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -20 cm\n"},
      {"stroking mode writes the line state",
       [](TPDFPainter& p) {
         // Mode 1 strokes the glyphs, so the stroke colour, width and dash are written between the
         // mode and the font.
         p.SetTextMode(1);
         p.DrawWideText(0, 0, u"A");
       },
       "1 Tr\n0 0 0 RG\n1 w\n[] 0 d\n/F1 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 0 0 "
       "Tm\n(A)Tj\nET\n"},
      {"8-bit text written as given", [](TPDFPainter& p) { p.DrawText(5, 6, "a(b)"); },
       kFreshState + "BT\n1 0 0 1 5 6 Tm\n(a\\(b\\))Tj\nET\n"},
      {"append continues where the last text ended",
       [](TPDFPainter& p) {
         p.TextAlign = TPDFAlignment::paRight;
         p.DrawWideText(100, 200, u"AB");
         // The space is measured from where "AB" ended (100), not from where it started, so "C"
         // lands at 104 although "AB" was right-aligned.
         p.AppendSpace(4);
         p.AppendText(u"C");
       },
       kFreshState + "BT\n1 0 0 1 88 200 Tm\n(AB)Tj\n1 0 0 1 104 200 Tm\n(C)Tj\nET\n"},
      {"no font: nothing",
       [](TPDFPainter& p) {
         // Clear drops the selected font along with the stream, so the precision is set again and
         // the text writes nothing; an empty stream reads back as one line feed.
         p.Clear();
         p.PDFPrecNum = 4;
         p.DrawWideText(1, 2, u"A");
       },
       "\n"},
      {"non-finite place: nothing",
       [](TPDFPainter& p) {
         p.DrawWideText(std::nan(""), 2, u"A");
         p.DrawRotatedWideText(1, 2, INFINITY, u"A");
       },
       "\n"},
  };
  for (const TextCase& c : cases) {
    painter.Clear();
    painter.SelectFont(font.get(), 12);
    c.draw(painter);
    EXPECT_EQ(Written(), c.expected) << c.name;
    EXPECT_TRUE(contentcheck::WellFormedContent(Written(), resources)) << c.name;
  }
}

TEST_F(PainterTest, TextStateSetters) {
  painter.SetTextMode(9);
  EXPECT_EQ(painter.GetTextMode(), 0);
  // Components are clamped to 0..1. The hex form rounds 0.5 × 255 = 127.5 up to 0x80, and the
  // underline colour follows in stroking form.
  painter.SetTextColor(1.5, -1, 0.5);
  EXPECT_EQ(painter.TextColor(), "1 0 0.5 rg");
  EXPECT_EQ(painter.UnderlineColor(), "1 0 0.5 RG");
  EXPECT_EQ(painter.HexColor(), "#FF0080");
  // Four components give the k form; the last, 2, is clamped to 1.
  painter.SetTextColor(0.1, 0.2, 0.3, 2);
  EXPECT_EQ(painter.TextColor(), "0.1 0.2 0.3 1 k");
  painter.SetTextColor("Sep", 0.25);
  EXPECT_EQ(painter.TextColor(), "/Sep cs 0.25 scn");
  EXPECT_EQ(painter.UnderlineColor(), "/Sep CS 0.25 SCN");
  auto font = paintertest::FixedFont();
  // A size below 1 becomes 1, whose underline width is 1/16. A null font then changes nothing: the
  // size stays 1.
  painter.SelectFont(font.get(), -3);
  EXPECT_EQ(painter.TextSize(), 1);
  EXPECT_EQ(painter.UnderlineWidth(), 0.0625);
  painter.SelectFont(nullptr, 20);
  EXPECT_EQ(painter.TextSize(), 1);
}

TEST_F(PainterTest, WidthsCountWordSpacingOnlyOnTheOneByteSpace) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 10);
  // At 10 points each glyph is 5 points wide.
  EXPECT_EQ(painter.WideTextWidth(u""), 0);
  painter.SetTextWordSpacing(2);
  painter.SetTextScaling(50);
  // Two glyphs of 5 points and one space of 5 points plus 2 of word spacing, at half scale.
  EXPECT_DOUBLE_EQ(painter.WideTextWidth(u"A B"), (15 + 2) * 0.5);
  EXPECT_DOUBLE_EQ(painter.TextWidth("A B"), (15 + 2) * 0.5);

  auto wide = paintertest::NewFont("F2");
  wide->EncodingCMap().SetIdentityMapping();
  for (char16_t unit : std::u16string_view(u"A B")) wide->WidthLookup().AddWidth(unit, 1000);
  // The identity mapping makes each unit a two-byte code, and 1000-unit widths make each 10
  // points: 30 at half scale is 15, with no word spacing added for the space.
  painter.SelectFont(wide.get(), 10);
  // Two-byte codes take no word spacing.
  EXPECT_DOUBLE_EQ(painter.WideTextWidth(u"A B"), 30 * 0.5);
  EXPECT_EQ(wide->GetCharacterCodes(u"A\u4E2D"), std::string("\0A\x4E\x2D", 4));
}

// Kerning writes the font's own codes and their pairs' values, and the measured width takes
// the kerning off, so centred kerned text is centred.
TEST_F(PainterTest, KerningUsesTheCodesTheFontWrites) {
  auto font = paintertest::FixedFont();
  // The euro sign becomes code 128, and the widths are widened to 224 codes (32 to 255) so that
  // code has one.
  paintertest::MapCharacter(*font, u'\u20AC', 128);
  paintertest::SetWidths(*font, 32, std::vector<int>(224, 500));
  font->SetKernAmount(u'A', 128, 100);
  font->SetKernAmount(u'V', u'A', -50);
  painter.SelectFont(font.get(), 10);
  painter.UseKerning = true;
  // A kerning amount in thousandths comes off the width: 5 + 5 − 100/1000 × 10 = 9.
  EXPECT_DOUBLE_EQ(painter.WideTextWidth(u"A\u20AC"), 10 - 1);
  painter.TextAlign = TPDFAlignment::paCenter;
  // "VA€!" is 20 wide, plus 0.5 for V-A (−50) and minus 1 for A-€ (100): 19.5, so it starts at 100
  // − 9.75 = 90.25. In the TJ array each amount precedes the glyph it moves, and € is written as
  // byte 0x80.
  painter.DrawWideText(100, 100, u"VA\u20AC!");
  // Only the first state line, "0 Tr\n", is shared with kFreshState; the rest carries size 10.
  const std::string expected = kFreshState.substr(0, 5) +
                               "/F1 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n" +
                               "1 0 0 1 90.25 100 Tm\n[\n(V)\n-50 (A)\n100 (\x80!)] TJ\nET\n";
  EXPECT_EQ(Written(), expected);
}

}  // namespace
