/*
 * Pins the one-based, byte-wise behaviour of the narrow string helpers: substring search and copy,
 * trimming, prefix and suffix tests, ASCII case mapping, replace-all and the boolean text form.
 */
#include "engine/base/AnsiStringRoutines.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

TEST(AnsiStringRoutinesTest, PositionsAndSubstringsFollowOneBasedRules) {
  EXPECT_EQ(PosA("b", "abcb"), 2);
  EXPECT_EQ(PosA("x", "abc"), 0);
  // An empty needle counts as not found and gives 0, like a miss.
  EXPECT_EQ(PosA("", "abc"), 0);
  EXPECT_EQ(PosA("abcd", "abc"), 0);

  struct Case {
    int64_t index, count;
    std::string expected;
  };
  // Indexes below 1 act as 1, so index -3 with count 1 gives "a". A count past the end is clipped.
  // An index past the end, or a count of zero or less, gives an empty string.
  const Case copies[] = {
      {1, 2, "ab"}, {2, 100, "bcd"}, {4, 1, "d"}, {5, 1, ""},
      {0, 2, "ab"}, {-3, 1, "a"},    {2, 0, ""},  {2, -1, ""},
  };
  for (const auto& c : copies)
    EXPECT_EQ(CopyA("abcd", c.index, c.count), c.expected) << c.index << "," << c.count;
}

TEST(AnsiStringRoutinesTest, TrimRemovesControlsAndSpacesButKeepsHighBytes) {
  // Every byte up to and including space is trimmed, NUL and 0x01 among them; the explicit length
  // of nine keeps the embedded NUL in the input.
  EXPECT_EQ(TrimA(std::string("\t\r\n \x01"
                              "a b\0 ",
                              9)),
            "a b");
  // Bytes above 0x7F, including 0xA0, are not treated as spaces.
  EXPECT_EQ(TrimA("\xA0x\xFF"), "\xA0x\xFF");
  EXPECT_EQ(TrimA(" \t "), "");
}

TEST(AnsiStringRoutinesTest, AffixTestsAndCaseAreByteWise) {
  EXPECT_TRUE(StartsWithA("%PDF-1.4", "%PDF-"));
  EXPECT_FALSE(StartsWithA("%PD", "%PDF-"));
  EXPECT_TRUE(EndsWithA("a.pdf", ".pdf"));
  EXPECT_FALSE(EndsWithA("a.PDF", ".pdf"));
  EXPECT_FALSE(EndsWithA("df", ".pdf"));
  // Only a–z and A–Z change; their ASCII neighbours and accented high bytes stay as they are.
  EXPECT_EQ(UpperCaseA("az\xE9\xC9[`{@"), "AZ\xE9\xC9[`{@");
  EXPECT_EQ(LowerCaseA("AZ\xE9\xC9[`{@"), "az\xE9\xC9[`{@");
}

TEST(AnsiStringRoutinesTest, ReplaceAllResumesAfterTheInsertedText) {
  struct Case {
    std::string s, old, replacement, expected;
  };
  // Scanning resumes after each inserted replacement, and matches do not overlap, so "aaaa" with
  // "aa" gives "bb". An empty or longer old string leaves the input unchanged.
  const Case cases[] = {
      {"a  b", " ", "", "ab"},
      {"a\\b", "\\", "\\\\", "a\\\\b"},
      {"aaa", "a", "aa", "aaaaaa"},  // New containing Old does not loop
      {"aaaa", "aa", "b", "bb"},
      {"abcabc", "bc", "X", "aXaX"},
      {"abc", "", "X", "abc"},
      {"abc", "abcd", "X", "abc"},
      {"(a)(b)", ")", "\\)", "(a\\)(b\\)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAllA(c.s, c.old, c.replacement), c.expected) << c.s;
}

TEST(AnsiStringRoutinesTest, OnlyExactTReadsAsTrue) {
  EXPECT_TRUE(TFToBool(BoolToTF(true)));
  EXPECT_FALSE(TFToBool(BoolToTF(false)));
  // Lower case, a longer word, a trailing space, an empty string and a digit all read as false.
  for (const char* text : {"t", "True", "T ", "", "1"}) EXPECT_FALSE(TFToBool(text)) << text;
}

}  // namespace
}  // namespace zenta
