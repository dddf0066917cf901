/*
 * Checks the program's code page conversions between single bytes and UTF-16 against glibc's iconv
 * as an independent reference. Converter wraps one iconv descriptor, and each test feeds it one
 * character at a time and compares results. One test covers all 256 bytes in the wide direction
 * plus a round trip. Another covers every non-surrogate unit of the basic plane in the other
 * direction. A third pins how surrogates and unmappable characters become question marks.
 */
#include "engine/base/AnsiCodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <optional>

namespace zenta {
namespace {

// glibc's converter is the independent reference for the code page; it knows nothing of the
// undefined bytes, which this program maps to their C1 code points.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  bool Ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  std::optional<std::string> Convert(std::string input) {
    // Calling iconv with null buffers resets the descriptor's shift state, so one conversion
    // cannot affect the next.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = input.data();
    size_t inLeft = input.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    // A failed conversion, as for a byte the code page leaves undefined, returns nullopt; sixteen
    // output bytes are ample for one character.
    if (iconv(handle_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(out, outPtr);
  }

 private:
  iconv_t handle_;
};

constexpr unsigned char kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
bool IsUndefined(unsigned b) {
  return std::find(std::begin(kUndefined), std::end(kUndefined), b) != std::end(kUndefined);
}

TEST(AnsiCodePageTest, EveryByteMatchesTheReferenceAndRoundTrips) {
  Converter toWide("UTF-16LE", "CP1252");
  ASSERT_TRUE(toWide.Ok());
  std::string allBytes;
  for (unsigned b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    allBytes += byte;
    const WideString wide = WideFromAnsi(byte);
    ASSERT_EQ(wide.size(), 1u);
    auto reference = toWide.Convert(byte);
    if (IsUndefined(b)) {
      EXPECT_FALSE(reference.has_value()) << b;
      EXPECT_EQ(wide[0], static_cast<char16_t>(b));
    } else {
      ASSERT_TRUE(reference.has_value()) << b;
      ASSERT_EQ(reference->size(), 2u);
      // iconv produced UTF-16LE, so the first byte is the low half and the second byte the high
      // half of the code unit.
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>((*reference)[0]) |
                                              static_cast<unsigned char>((*reference)[1]) << 8);
      EXPECT_EQ(wide[0], unit) << "byte " << b;
    }
  }
  // Mapping all 256 bytes to wide and back must return the original bytes, the undefined ones
  // included.
  EXPECT_EQ(AnsiFromWide(WideFromAnsi(allBytes)), allBytes);
}

TEST(AnsiCodePageTest, EveryBasicPlaneCharacterMatchesTheReferenceOrBecomesAQuestionMark) {
  Converter toAnsi("CP1252", "UTF-16LE");
  ASSERT_TRUE(toAnsi.Ok());
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::u16string unit(1, static_cast<char16_t>(u));
    const std::string got = AnsiFromWide(unit);
    ASSERT_EQ(got.size(), 1u);
    // The unit is passed low byte first to match the UTF-16LE source encoding.
    auto reference = toAnsi.Convert(std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)});
    // An undefined code point such as U+0081 goes back to the byte of the same value. Any other
    // unit iconv cannot map must become "?".
    if (IsUndefined(u))
      EXPECT_EQ(static_cast<unsigned char>(got[0]), u);
    else
      EXPECT_EQ(got, reference.value_or("?")) << std::hex << "U+" << u;
  }
}

TEST(AnsiCodePageTest, SurrogatesGiveOneQuestionMarkPerCharacter) {
  struct Case {
    std::u16string wide;
    std::string ansi;
  };
  // A valid surrogate pair is one character and gives a single "?", while each lone surrogate
  // gives its own "?". The euro sign maps to 0x80 and é to 0xE9.
  const Case cases[] = {
      {u"a\U0001F600b", "a?b"},
      {u"\U0001F600\U0001F600", "??"},
      {std::u16string{u'x', char16_t(0xD800)}, "x?"},                     // lone high at the end
      {std::u16string{char16_t(0xDC00), u'y'}, "?y"},                     // lone low
      {std::u16string{char16_t(0xD800), char16_t(0xD800), u'z'}, "??z"},  // high, high
      {u"\u20AC\u4E2D\u00E9", "\x80?\xE9"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiFromWide(c.wide), c.ansi) << Utf8FromWide(c.wide);
}

}  // namespace
}  // namespace zenta
