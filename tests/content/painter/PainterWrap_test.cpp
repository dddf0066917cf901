// The wrap engine and text blocks.
#include <gtest/gtest.h>

#include "tests/content/painter/PainterTestSupport.h"

using namespace std::string_literals;

namespace {

using paintertest::PainterTest;
using zenta::TPDFAlignment;
using zenta::TPDFTextBlockFlags;
using zenta::WideString;

// One wrap case: text, break marker, width in points, then the expected lines and their flags. As
// the cases show, each flag holds the word count, a flag set on lines ended by the marker, and one
// set on lines ended by cutting a word.
struct WrapCase {
  const char16_t* text;
  const char16_t* breakString;
  double width;
  std::vector<WideString> lines;
  std::vector<zenta::TPDFTextLineFlags> flags;
};

// The fixed font at 10 points: every character 5 points wide.
TEST_F(PainterTest, WrapEngine) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 10);
  // At width 26, "ab cd" (25) fits but "ab cd ef" (40) does not, so the line breaks at the last
  // space. "abcdefgh" has no space and is cut after five characters. Leading spaces are dropped,
  // empty text gives no lines, and width 0 still takes one character per line.
  const WrapCase cases[] = {
      {u"ab cd ef", u"", 26, {u"ab cd", u"ef"}, {{2, false, false}, {1, false, false}}},
      {u"abcdefgh", u"", 26, {u"abcde", u"fgh"}, {{1, false, true}, {1, false, false}}},
      {u"  ab   cd", u"", 100, {u"ab   cd"}, {{4, false, false}}},
      {u"ab  cd ef", u"", 31, {u"ab  cd", u"ef"}, {{3, false, false}, {1, false, false}}},
      {u"ab||cd", u"|", 100, {u"ab", u"", u"cd"}, {{1, true, false}, {0, true, false}, {1, false, false}}},
      {u"a;b c", u"", 100, {u"a;b c"}, {{2, false, false}}},
      // ";" ends a word when a space follows later: the line breaks after it instead of cutting.
      {u"aa;bb cc",
       u"",
       20,
       {u"aa;", u"bb", u"cc"},
       {{1, false, false}, {1, false, false}, {1, false, false}}},
      {u"", u"", 10, {}, {}},
      {u"abc", u"", 0, {u"a", u"b", u"c"}, {{1, false, true}, {1, false, true}, {1, false, false}}},
  };
  for (const WrapCase& c : cases) {
    std::vector<WideString> lines;
    TPDFTextBlockFlags flags;
    painter.WrapWideTextLines(c.text, lines, flags, c.breakString, c.width);
    EXPECT_EQ(lines, c.lines) << zenta::Utf8FromWide(c.text);
    EXPECT_EQ(flags, c.flags) << zenta::Utf8FromWide(c.text);
  }
  // A character outside the basic plane is never cut in half (two-byte codes, 1000 wide each).
  auto wide = paintertest::NewFont("F2");
  wide->FFontType = zenta::TPDFFontType::ftCJK;
  wide->EncodingCMap().SetIdentityMapping();  // a CJK font writes each unit as its two bytes
  wide->FBound = {0, 800, 1000, -200};
  painter.SelectFont(wide.get(), 10);
  {
    std::vector<WideString> lines;
    TPDFTextBlockFlags flags;
    // Each smiley is a surrogate pair of two 10-point units. At width 1 not even one unit fits,
    // yet every line keeps both units of its pair.
    painter.WrapWideTextLines(u"\U0001F600\U0001F600\U0001F600", lines, flags, u"", 1);
    EXPECT_EQ(lines, (std::vector<WideString>{u"\U0001F600", u"\U0001F600", u"\U0001F600"}));
    EXPECT_EQ(flags, (TPDFTextBlockFlags{{1, false, true}, {1, false, true}, {1, false, false}}));
  }
  painter.SelectFont(font.get(), 10);
  // Two lines at size 10 give height 20. The joined forms put the delimiter after every line, the
  // last one included.
  EXPECT_EQ(painter.GetWrappedWideTextLineCount(26, u"ab cd ef", u""), 2);
  EXPECT_DOUBLE_EQ(painter.GetWrappedWideTextHeight(26, u"ab cd ef", u""), 2 * 10);
  EXPECT_EQ(painter.GetWrappedWideText(26, u"ab cd ef", u"/", u""), u"ab cd/ef/");
  EXPECT_EQ(painter.GetWrappedWideTextBreakString(100, u"ab|cd", u"\n", u"|"), u"ab|\ncd\n");
  EXPECT_EQ(painter.GetWrappedText(26, "ab cd ef", "/", ""), "ab cd/ef/");
  std::vector<std::string> lines;
  TPDFTextBlockFlags flags;
  // Eight characters, 40 points, fit in 41. The count of 3 (ab, cd, x) shows the no-break space
  // 0xA0 separating words.
  painter.WrapTextLines("ab cd\xA0x ef", lines, flags, "", 41);
  EXPECT_EQ(lines, (std::vector<std::string>{"ab cd\xA0x", "ef"}));
  EXPECT_EQ(flags[0].WordCount, 3);
}

struct BreakStringCase {
  std::string text;
  std::string delimiter;
  std::string breakString;
  double width;
  std::string expected;
};

// The 8-bit form puts each break marker back where its line ended; with two-byte codes the
// delimiter and the marker become two-byte codes too.
TEST_F(PainterTest, WrappedTextKeepsItsBreakMarkers) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 10);
  const BreakStringCase oneByte[] = {
      {"ab|cd", "\n", "|", 100, "ab|\ncd\n"},
      {"ab||cd", "/", "|", 100, "ab|/|/cd/"},
      {"ab cd ef", "/", "|", 26, "ab cd/ef/"},
      {"ab|cd", "", "|", 100, "ab|cd"},
      {"", "/", "|", 100, ""},
  };
  // "ab||cd" keeps an empty middle line that still ends in its marker. An empty delimiter joins
  // the lines directly, and empty text gives nothing, not even a delimiter.
  for (const BreakStringCase& c : oneByte)
    EXPECT_EQ(painter.GetWrappedTextBreakString(c.width, c.text, c.delimiter, c.breakString), c.expected)
        << c.text;

  auto wide = paintertest::NewFont("F2");
  wide->FFontType = zenta::TPDFFontType::ftCJK;
  wide->EncodingCMap().SetIdentityMapping();
  wide->FBound = {0, 800, 1000, -200};
  painter.SelectFont(wide.get(), 10);
  // The input is read as two-byte codes, so the marker matches as "\0|" and the delimiter is
  // written as "\0\n".
  EXPECT_EQ(painter.GetWrappedTextBreakString(100, "\0a\0|\0b"s, "\n", "|"), "\0a\0|\0\n\0b\0\n"s);
}

struct BlockCase {
  const char* name;
  TPDFAlignment align;
  std::u16string text;
  double width;
  std::string expected;
};

TEST_F(PainterTest, MultiLineBlocks) {
  auto font = paintertest::FixedFont();
  // Blocks write the spacing lines before the rise, the reverse of single lines.
  const std::string state = "0 Tr\n/F1 10 Tf\n0 0 0 rg\n100 Tz\n0 Tw 0 Tc\n0 Ts\nBT\n";
  const BlockCase cases[] = {
      {"left", TPDFAlignment::paLeft, u"ab|cd", 0, state + "1 0 0 1 10 110 Tm\n10 TL\n(ab)'\n(cd)'\nET\n"},
      {"justified: not the last line", TPDFAlignment::paJustified, u"a b|c d", 30,
       state + "1 0 0 1 10 110 Tm\n10 TL\n15 Tw\n(a b)'\n0 Tw\n(c d)'\nET\n"},
      {"justified one word by character spacing", TPDFAlignment::paJustified, u"abc|d", 25,
       state + "1 0 0 1 10 110 Tm\n10 TL\n5 Tc\n(abc)'\n0 Tc\n(d)'\nET\n"},
      {"centred", TPDFAlignment::paCenter, u"ab|abcd", 0,
       state + "1 0 0 1 5 100 Tm\n(ab)Tj\n1 0 0 1 0 90 Tm\n(abcd)Tj\nET\n"},
      {"force-justified stretches every line", TPDFAlignment::paForceJustified, u"a b|c d", 30,
       state + "1 0 0 1 10 110 Tm\n10 TL\n15 Tw\n(a b)'\n(c d)'\nET\n"},
  };
  for (const BlockCase& c : cases) {
    painter.Clear();
    painter.PDFPrecNum = 4;
    painter.SelectFont(font.get(), 10);
    painter.TextAlign = c.align;
    // Because ' moves down one leading before showing, the text matrix is set at 110, one leading
    // above the first baseline. Justified "a b" (15 wide in 30) puts the 15 extra on its one space
    // as Tw. "abc" in 25 spreads 10 over two gaps as 5 Tc. Centred with width 0, each line centres
    // on x = 10: "abcd" (20) starts at 0 and "ab" at 5.
    painter.DrawMultiLineWideText(10, 100, u"|", c.text, c.width);
    EXPECT_EQ(Written(), c.expected) << c.name;
    EXPECT_TRUE(contentcheck::WellFormedContent(Written(), resources)) << c.name;
  }
  // After a force-justified block the next single line writes its spacing again.
  painter.DrawWideText(0, 0, u"x");
  // The force-justified block left 15 Tw in effect, so the single line must write its spacing
  // again.
  EXPECT_TRUE(Written().ends_with("ET\n0 Tw 0 Tc\nBT\n1 0 0 1 0 0 Tm\n(x)Tj\nET\n")) << Written();
}

TEST_F(PainterTest, EmptyLinesGetNoBoxOrUnderline) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 10);
  painter.HideLineProperties();
  painter.TextHighlight = zenta::TPDFHighlightStyle::hsSquare;
  painter.TextUnderline = zenta::TPDFUnderlineStyle::usSingle;
  // "a||b" gives the lines "a", "" and "b" at baselines 100, 90 and 80.
  painter.DrawMultiLineWideText(0, 100, u"|", u"a||b", 0);
  const std::string text = Written();
  // One switch to the highlight colour for both boxes; the second box sits two lines lower.
  EXPECT_TRUE(text.starts_with("0.5 0.5 0.5 rg\n-0.5 98 6 10 re\nf\n-0.5 78 6 10 re\nf\n")) << text;
  // The empty line's box would start at 90 − 2 = 88.
  EXPECT_EQ(text.find(" 88 6 10 re"), std::string::npos) << text;
  // Each underline lies 1.25 below its baseline and spans the single 5-point glyph.
  EXPECT_NE(text.find("0 98.75 m 5 98.75 l S\n"), std::string::npos) << text;
  EXPECT_NE(text.find("0 78.75 m 5 78.75 l S\n"), std::string::npos) << text;
  // Two 'S' characters: only the two non-empty lines are stroked.
  EXPECT_EQ(std::count(text.begin(), text.end(), 'S'), 2) << text;
}

TEST_F(PainterTest, WrappedColumnAndTurnedBlock) {
  auto font = paintertest::FixedFont();
  painter.SelectFont(font.get(), 10);
  painter.TextAlign = TPDFAlignment::paRight;
  // Right-aligned in 30 points from x 10: "ab cd" (25) starts at 15 and "ef" (10) at 30.
  painter.DrawWrappedWideText(10, 100, 30, u"ab cd ef", u"");
  EXPECT_TRUE(Written().ends_with("BT\n1 0 0 1 15 100 Tm\n(ab cd)Tj\n1 0 0 1 30 90 Tm\n(ef)Tj\nET\n"))
      << Written();
  painter.TextAlign = TPDFAlignment::paLeft;
  // In the turned frame the matrix sits one leading (10) above the origin. Afterwards the rotation
  // is undone and the translation taken back.
  painter.DrawRotatedMultiLineWideText(50, 60, 90, u"|", u"a|b");
  EXPECT_TRUE(
      Written().ends_with("0 1 -1 0  50 60 cm\nBT\n1 0 0 1 0 10 Tm\n10 TL\n(a)'\n(b)'\nET\n"
                          "0 -1 1 0  0 0 cm\n1 0 0 1 -50 -60 cm\n"))
      << Written();
}

// Two-byte codes take no word spacing in PDF: such blocks are justified by character spacing.
TEST_F(PainterTest, TwoByteBlocksJustifyByCharacterSpacing) {
  auto wide = paintertest::NewFont("F1");
  wide->FFontType = zenta::TPDFFontType::ftCJK;
  wide->EncodingCMap().SetIdentityMapping();  // a CJK font writes each unit as its two bytes
  wide->FBound = {0, 800, 1000, -200};
  painter.SelectFont(wide.get(), 10);  // every character 10 points wide
  painter.TextAlign = zenta::TPDFAlignment::paForceJustified;
  // "a b" is three two-byte characters, 30 wide in 60. The 30 left over go to the two gaps as 15
  // Tc, since two-byte codes take no word spacing.
  painter.DrawMultiLineWideText(0, 100, u"|", u"a b", 60);
  const std::string text = Written();
  EXPECT_NE(text.find("\n15 Tc\n(\0a\0 \0b)'\n"s), std::string::npos) << text;
  EXPECT_EQ(text.find(" Tw\n("), std::string::npos) << text;
}

}  // namespace
