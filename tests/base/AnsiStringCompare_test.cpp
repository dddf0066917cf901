#include "engine/base/AnsiStringCompare.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(AnsiStringCompareTest, ByteOrderWithAsciiFoldingOnlyInCompareText) {
  struct Case {
    std::string a, b;
    int str;   // sign of CompareStrA
    int text;  // sign of CompareTextA
  };
  const Case cases[] = {
      {"abc", "abc", 0, 0},
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"ab", "abc", -1, -1},
      {"ABC", "abc", -1, 0},
      {"Font", "fonT", -1, 0},
      {"a", "B", 1, -1},   // case folding reorders letters
      {"_", "a", -1, -1},  // folded to lower case: punctuation stays before letters
      {"_", "A", 1, -1},
      {"\xE9", "z", 1, 1},                                       // bytes are unsigned
      {"\xC9", "\xE9", -1, -1},                                  // only ASCII letters fold
      {std::string("a\0b", 3), std::string("a\0c", 3), -1, -1},  // NUL is an ordinary byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(Sign(CompareStrA(c.a, c.b)), c.str);
    EXPECT_EQ(Sign(CompareStrA(c.b, c.a)), -c.str);
    EXPECT_EQ(Sign(CompareTextA(c.a, c.b)), c.text);
    EXPECT_EQ(Sign(CompareTextA(c.b, c.a)), -c.text);
  }
}

}  // namespace
}  // namespace zenta
