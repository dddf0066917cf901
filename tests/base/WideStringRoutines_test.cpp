/*
 * Checks the wide-string helpers against table-driven cases: replacement under its replace-all and
 * ignore-case flags, insertion at a clamped one-based index, trimming, position search and
 * widening of bytes. Each row runs through one routine and is compared with its expected string,
 * and a failing row prints its source as UTF-8.
 */
#include "engine/base/WideStringRoutines.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

// Without wrfReplaceAll only the first match changes. Ignore-case matching covers accented,
// Cyrillic and Greek letters as well as ASCII. An empty pattern, or one longer than the string,
// leaves the string unchanged.
TEST(WideStringRoutinesTest, ReplaceHonoursItsFlags) {
  struct Case {
    std::u16string s, old, replacement;
    int flags;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"a.b.c", u".", u"/", 0, u"a/b.c"},
      {u"a.b.c", u".", u"/", wrfReplaceAll, u"a/b/c"},
      {u"Abc abc ABC", u"abc", u"x", wrfReplaceAll, u"Abc x ABC"},
      {u"Abc abc ABC", u"abc", u"x", wrfReplaceAll | wrfIgnoreCase, u"x x x"},
      {u"Abc abc", u"ABC", u"x", wrfIgnoreCase, u"x abc"},
      {u"aaa", u"a", u"aa", wrfReplaceAll, u"aaaaaa"},  // resumes after the replaced text
      {u"aaaa", u"AA", u"b", wrfReplaceAll | wrfIgnoreCase, u"bb"},
      {u"\u00C9t\u00E9 \u0160\u0161", u"\u00E9T\u00C9", u"x", wrfIgnoreCase, u"x \u0160\u0161"},
      {u"\u0160\u0161\u017D\u017E", u"\u0161\u0160\u017E\u017D", u"=", wrfIgnoreCase, u"="},
      {u"\u0414\u043E\u043A", u"\u0434\u041E\u041A", u"doc", wrfIgnoreCase, u"doc"},
      {u"\u03A3\u03C3\u03C2", u"\u03C3\u03A3\u03A3", u"s", wrfIgnoreCase, u"s"},
      {u"abc", u"", u"x", wrfReplaceAll, u"abc"},
      {u"ab", u"abc", u"x", wrfIgnoreCase, u"ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideStringReplace(c.s, c.old, c.replacement, c.flags), c.expected) << Utf8FromWide(c.s);
  // Letters that only look alike must not match.
  EXPECT_EQ(WideStringReplace(u"\u00D7\u00F7", u"\u00F7", u"x", wrfIgnoreCase), u"\u00D7x");
}

// The index is one-based: 1 inserts before the first letter and 4 (length plus one) appends. Past
// the end it clamps to appending, and at or below zero it clamps to the front.
TEST(WideStringRoutinesTest, InsertClampsItsIndex) {
  struct Case {
    int64_t index;
    std::u16string expected;
  };
  const Case cases[] = {{1, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"},
                        {9, u"abcXY"}, {0, u"XYabc"}, {-5, u"XYabc"}};
  for (const auto& c : cases) {
    // A fresh string for each case, because InsertW changes its argument in place.
    WideString s = u"abc";
    InsertW(u"XY", s, c.index);
    EXPECT_EQ(s, c.expected) << c.index;
  }
}

TEST(WideStringRoutinesTest, TrimPositionAndByteWidening) {
  // Only the space character is trimmed: the inner tab stays, and a no-break space at either end
  // is kept.
  EXPECT_EQ(TrimSpacesW(u"  a b \t "), u"a b \t");
  EXPECT_EQ(TrimSpacesW(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");
  EXPECT_EQ(TrimSpacesW(u"   "), u"");
  // The position is one-based in UTF-16 units, so the last letter of the four-letter word is at 4.
  // Zero means not found, and an empty needle also gives zero.
  EXPECT_EQ(PosW(u"\u00E9", u"caf\u00E9"), 4);
  EXPECT_EQ(PosW(u"x", u"abc"), 0);
  EXPECT_EQ(PosW(u"", u"abc"), 0);
  // Each byte becomes the code unit of the same value, so 0x80 gives U+0080 and the NUL is kept.
  // The explicit lengths stop the NUL from ending either literal.
  EXPECT_EQ(WideFromBytes(std::string("a\0\x80\xFF", 4)), std::u16string(u"a\0\u0080\u00FF", 4));
}

}  // namespace
}  // namespace zenta
