#include "engine/base/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

// A name is bytes: whatever is not UTF-8 goes through the wide text as escapes that only the way
// back to a name turns into its bytes again, while text made from the same wide text shows U+FFFD.
TEST(WideTextTest, FileNamesGoThroughWideTextAndBackByteForByte) {
  struct Case {
    const char* what;
    std::string name;
    std::u16string wide;
    std::string shown;  // Utf8FromWide of the wide text
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"valid UTF-8", "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80.pdf", u"caf\u00E9 \u20AC\U0001F600.pdf",
       "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80.pdf"},
      {"a lone 0xFF", "bad\xFFname.pdf", u"bad\xDCFFname.pdf", "bad" + r + "name.pdf"},
      {"a Latin-1 word", "R\xE9sum\xE9.pdf", u"R\xDCE9sum\xDCE9.pdf", "R" + r + "sum" + r + ".pdf"},
      {"a truncated sequence", "a\xE2\x82", u"a\xDCE2\xDC82", "a" + r + r},
      {"a truncated sequence before ASCII",
       "\xE2\x82"
       "b",
       u"\xDCE2\xDC82"
       u"b",
       r + r + "b"},
      {"an overlong slash", "x\xC0\xAFy", u"x\xDCC0\xDCAFy", "x" + r + r + "y"},
      {"an encoded surrogate", "s\xED\xA0\x80", u"s\xDCED\xDCA0\xDC80", "s" + r + r + r},
      {"a stray continuation before a valid letter", "\x80\xC3\xA9", u"\xDC80\u00E9", r + "\xC3\xA9"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80", r + r + r + r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string wide = WideFromFileName(c.name);
    EXPECT_EQ(wide, c.wide);
    EXPECT_EQ(FileNameFromWide(wide), c.name);
    EXPECT_EQ(PathFromWide(wide).native(), c.name);
    EXPECT_EQ(WideFromPath(std::filesystem::path(c.name)), wide);
    EXPECT_EQ(Utf8FromWide(wide), c.shown);
    const std::u16string text = WideFromUtf8(c.name);  // read as text, it holds no escape
    EXPECT_TRUE(
        std::none_of(text.begin(), text.end(), [](char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }));
  }
  // Lone surrogates that are no escapes stay U+FFFD, as they are in text; a pair is a code point.
  const std::u16string others[] = {std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDBFF)),
                                   std::u16string(1, char16_t(0xDC7F)), std::u16string(1, char16_t(0xDD00)),
                                   std::u16string(1, char16_t(0xDFFF))};
  for (const std::u16string& other : others) {
    EXPECT_EQ(FileNameFromWide(other + u"x"), r + "x");
    EXPECT_EQ(FileNameFromWide(other + u"x"), Utf8FromWide(other + u"x"));
  }
  EXPECT_EQ(FileNameFromWide(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
}

}  // namespace zenta
