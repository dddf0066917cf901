#include "engine/base/WideText.h"

#include <gtest/gtest.h>

namespace zenta {

TEST(WideTextTest, ConvertsBothWaysAndReplacesOnlyBadParts) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.utf16);
    EXPECT_EQ(Utf8FromWide(c.utf16), c.utf8);
  }
  EXPECT_EQ(WideFromUtf8("\xC3\x41"),
            u"\uFFFD"
            u"A");                                       // the A survives
  EXPECT_EQ(WideFromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(Utf8FromWide(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace zenta
