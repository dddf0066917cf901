/*
 * Tests the conversions between UTF-8 and the UTF-16 forms. It covers how bad input turns into
 * U+FFFD, which code points count as valid, and how the error modes and byte-order-mark modes
 * shape the output and the return value. It also covers endian and UCS-2 forms, the length marker
 * prefix, the reader that picks UTF-16BE after an FE FF prefix, and the byte widening and
 * narrowing helpers. Results are compared through Hex so a failure prints the code units.
 */
#include "engine/base/UnicodeConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

namespace zenta {
namespace {

using namespace std::literals;

// Builds a string from raw units, so lone surrogates and byte-swapped units can be spelled.
WideString Units(std::initializer_list<char16_t> units) { return WideString(units); }

// Each unit becomes four upper-case hex digits and a space, for example 0xFFFD gives "FFFD ".
std::string Hex(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

TEST(UnicodeConversionTest, UTF8DecodingReplacesOnlyTheBadSubpart) {
  struct Case {
    std::string utf8;
    WideString expected;
  };
  // 0xC0 can never start a valid sequence, so each byte of "\xC0\x80" is replaced on its own. A
  // valid prefix cut short, such as "\xE2\x82" before "A", is replaced once as a whole.
  const Case cases[] = {
      {"", u""},
      {"\xEF\xBB\xBF"
       "A",
       u"A"},                                   // leading mark dropped
      {"A\xEF\xBB\xBF", u"A\uFEFF"},            // a later U+FEFF is text
      {"\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF"},  // only one mark is dropped
      {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // becomes a surrogate pair
      {"\xC0\x80", u"\uFFFD\uFFFD"},        // two invalid lead bytes
      {"\xC3"
       "A",
       u"\uFFFDA"},  // the A survives
      {"\xE2\x82"
       "A",
       u"\uFFFDA"},                                       // cut sequence: one replacement
      {"\xE2\x82", u"\uFFFD"},                            // cut by the end
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xEF\xBF\xBE"
       "x",
       u"\uFFFDx"},                     // noncharacter U+FFFE
      {"\xEF\xB7\x90", u"\uFFFD"},      // noncharacter U+FDD0
      {"\xF0\x9F\xBF\xBF", u"\uFFFD"},  // noncharacter U+1FFFF
  };
  // The input is printed on failure so the offending bytes are visible.
  for (const auto& c : cases) EXPECT_EQ(Hex(UTF8ToWide(c.utf8)), Hex(c.expected)) << "input " << c.utf8;
}

TEST(UnicodeConversionTest, IsValidUTF8) {
  EXPECT_TRUE(IsValidUTF8(""));
  EXPECT_TRUE(IsValidUTF8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_TRUE(
      IsValidUTF8("\xEF\xBB\xBF"
                  "A"));
  EXPECT_FALSE(IsValidUTF8("\xED\xA0\x80"));
  EXPECT_FALSE(IsValidUTF8("abc\xC3"));
  EXPECT_FALSE(IsValidUTF8("\xEF\xBF\xBD"));  // U+FFFD itself counts as invalid
}

// Validity at the edges of every excluded range, through a UTF-16 -> UTF-8 -> UTF-16 round trip.
TEST(UnicodeConversionTest, CodePointValidityBoundaries) {
  struct Case {
    char32_t cp;
    bool valid;
  };
  const Case cases[] = {
      {0x0000, true},   {0xD7FF, true},   {0xE000, true},    {0xFDCF, true},  {0xFDD0, false},
      {0xFDEF, false},  {0xFDF0, true},   {0xFEFE, true},    {0xFFFC, true},  {0xFFFD, false},
      {0xFFFE, false},  {0xFFFF, false},  {0x10000, true},   {0x1FFFD, true}, {0x1FFFE, false},
      {0x2FFFF, false}, {0x10FFFD, true}, {0x10FFFF, false},
  };
  for (const auto& c : cases) {
    WideString wide = u"<";
    // Code points above U+FFFF are split into a pair. For 0x1FFFD, the offset 0xFFFD gives
    // 0xD800+0x3F = 0xD83F and 0xDC00+0x3FD = 0xDFFD.
    if (c.cp < 0x10000) {
      wide += static_cast<char16_t>(c.cp);
    } else {
      wide += static_cast<char16_t>(0xD800 + ((c.cp - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((c.cp - 0x10000) & 0x3FF));
    }
    wide += u">";
    std::string utf8;
    // The angle brackets show that the neighbours survive. Stop-and-drop's return value alone
    // reports whether the code point is accepted.
    EXPECT_EQ(ConvertUTF16ToUTF8(wide, utf8, ufUTF16LE, uemStopAndDrop, bomNone, false), c.valid)
        << std::hex << static_cast<uint32_t>(c.cp);
    ConvertUTF16ToUTF8(wide, utf8, ufUTF16LE, uemReplace, bomNone, false);
    WideString back;
    // After replace mode and the trip back, an invalid code point leaves exactly one U+FFFD, even
    // when it took a surrogate pair.
    ConvertUTF8ToUTF16(utf8, back, false, uemReplace, bomNone, ufUTF16LE);
    EXPECT_EQ(Hex(back), Hex(c.valid ? wide : WideString(u"<\uFFFD>")))
        << std::hex << static_cast<uint32_t>(c.cp);
  }
}

// The same invalid input under every error mode and the byte-order-mark modes that matter to it.
TEST(UnicodeConversionTest, ErrorModes) {
  struct Case {
    TUnicodeErrorMode mode;
    TBOMMode bom;
    bool ok;
    WideString expected;
  };
  const Case cases[] = {
      {uemStopAndDrop, bomNone, false, u""},
      {uemStopAndDrop, bomWrite, false, u"\uFEFF"},  // the written mark stays
      {uemStopAndKeep, bomNone, false, u"a"},
      {uemStopAndKeep, bomWrite, false, u"\uFEFFa"},
      {uemSkip, bomNone, true, u"ab"},
      {uemReplace, bomNone, true, u"a\uFFFDb"},
  };
  for (const auto& c : cases) {
    // The output is preset so each call is seen to replace it rather than append to it.
    WideString dest = u"stale";
    // The literal is split so "b" is not read as part of the \xFF escape.
    EXPECT_EQ(ConvertUTF8ToUTF16("a\xFF"
                                 "b",
                                 dest, false, c.mode, c.bom, ufUTF16LE),
              c.ok)
        << c.mode;
    EXPECT_EQ(Hex(dest), Hex(c.expected)) << "mode " << c.mode << " bom " << c.bom;

    // The UTF-16 sources take the same path: a lone low surrogate is the invalid unit here.
    std::string utf8 = "stale";
    EXPECT_EQ(ConvertUTF16ToUTF8(Units({u'a', 0xDC00, u'b'}), utf8, ufUTF16LE, c.mode, c.bom, false), c.ok);
    // UTF8ToWide drops a leading mark, so the expected text loses its written U+FEFF before
    // comparing.
    EXPECT_EQ(UTF8ToWide(utf8), c.bom == bomWrite ? c.expected.substr(1) : c.expected) << c.mode;
    // Only bomWrite may put the three mark bytes at the start.
    EXPECT_EQ(utf8.rfind("\xEF\xBB\xBF", 0) == 0, c.bom == bomWrite);
  }
}

TEST(UnicodeConversionTest, ByteOrderMarkModes) {
  const WideString input = u"\uFEFFa\uFEFF";
  struct Case {
    TBOMMode bom;
    WideString expected;
    std::string expectedUtf8;
  };
  const Case cases[] = {
      {bomNone, u"\uFEFFa\uFEFF",
       "\xEF\xBB\xBF"
       "a\xEF\xBB\xBF"},
      {bomDropLeading, u"a\uFEFF", "a\xEF\xBB\xBF"},
      {bomWrite, u"\uFEFF\uFEFFa\uFEFF",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    WideString wide;
    // bomDropLeading removes only the first U+FEFF. bomWrite adds a mark in front of the one
    // already there.
    EXPECT_TRUE(ConvertUTF16ToUTF16(input, wide, ufUTF16LE, uemStopAndDrop, c.bom, ufUTF16LE));
    EXPECT_EQ(Hex(wide), Hex(c.expected)) << c.bom;
    std::string utf8;
    EXPECT_TRUE(ConvertUTF16ToUTF8(input, utf8, ufUTF16LE, uemStopAndDrop, c.bom, false));
    EXPECT_EQ(utf8, c.expectedUtf8) << c.bom;
  }
  // A mark written into a big-endian target is byte-swapped like every other unit.
  WideString be;
  EXPECT_TRUE(ConvertUTF16ToUTF16(u"A", be, ufUTF16LE, uemReplace, bomWrite, ufUTF16BE));
  // 'A' (0x0041) and the mark 0xFEFF both appear with their bytes swapped.
  EXPECT_EQ(Hex(be), Hex(Units({0xFFFE, 0x4100})));
  // An empty input still gets its mark.
  std::string utf8;
  EXPECT_TRUE(ConvertUTF16ToUTF8(u"", utf8, ufUTF16LE, uemReplace, bomWrite, false));
  EXPECT_EQ(utf8, "\xEF\xBB\xBF");
}

TEST(UnicodeConversionTest, UTF16FormsAndSurrogates) {
  struct Case {
    WideString source;
    TUTF16Form from;
    TUTF16Form to;
    WideString expected;  // in the target form, error mode 3
  };
  // U+1F600 is the pair D83D DE00, so in big-endian form each unit appears swapped as 3DD8 00DE.
  const Case cases[] = {
      {u"A\u20AC", ufUTF16LE, ufUTF16BE, Units({0x4100, 0xAC20})},
      {Units({0x4100, 0xAC20}), ufUTF16BE, ufUTF16LE, u"A\u20AC"},
      {u"\U0001F600", ufUTF16LE, ufUTF16BE, Units({0x3DD8, 0x00DE})},
      {Units({0x3DD8, 0x00DE}), ufUTF16BE, ufUTF16LE, u"\U0001F600"},
      {u"\U0001F600", ufUTF16LE, ufUCS2LE, u"\uFFFD"},        // above the UCS-2 limit: one code point
      {u"\U0001F600", ufUCS2LE, ufUTF16LE, u"\uFFFD\uFFFD"},  // UCS-2 has no pairs
      {u"\u4E2D", ufUCS2LE, ufUCS2BE, Units({0x2D4E})},
      {Units({0xD83D, u'A'}), ufUTF16LE, ufUTF16LE, u"\uFFFDA"},         // lone high surrogate keeps the A
      {Units({u'A', 0xD83D}), ufUTF16LE, ufUTF16LE, u"A\uFFFD"},         // high surrogate at the end
      {Units({0xDE00, 0xD83D}), ufUTF16LE, ufUTF16LE, u"\uFFFD\uFFFD"},  // pair in the wrong order
  };
  for (const auto& c : cases) {
    WideString dest;
    ConvertUTF16ToUTF16(c.source, dest, c.from, uemReplace, bomNone, c.to);
    EXPECT_EQ(Hex(dest), Hex(c.expected)) << Hex(c.source) << "from " << c.from << " to " << c.to;
  }
}

TEST(UnicodeConversionTest, UnusableFormsAndStopFlagsProduceNothing) {
  WideString wide = u"stale";
  std::string bytes = "stale";
  // An unusable target form returns false and leaves the output empty, with no mark even under
  // bomWrite.
  EXPECT_FALSE(ConvertUTF8ToUTF16("abc", wide, false, uemReplace, bomWrite, ufNone));
  EXPECT_EQ(wide, u"");
  EXPECT_FALSE(ConvertUTF8ToUTF16("abc", wide, false, uemReplace, bomNone, static_cast<TUTF16Form>(7)));
  // With the bool argument set, the call returns false and produces nothing.
  EXPECT_FALSE(ConvertUTF8ToUTF16("abc", wide, true, uemReplace, bomWrite, ufUTF16LE));
  EXPECT_EQ(wide, u"");
  EXPECT_FALSE(ConvertUTF16ToUTF16(u"abc", wide, ufNone, uemReplace, bomNone, ufUTF16LE));
  EXPECT_FALSE(ConvertUTF16ToUTF16(u"abc", wide, ufUTF16LE, uemReplace, bomNone, ufNone));
  EXPECT_EQ(wide, u"");
  EXPECT_FALSE(ConvertUTF16ToUTF8(u"abc", bytes, ufNone, uemReplace, bomWrite, false));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(ConvertUTF16ToUTF8(u"abc", bytes, ufUTF16LE, uemReplace, bomNone, true));
  EXPECT_EQ(bytes, "");
  // Here the written mark is the only output; the text itself is not converted.
  EXPECT_FALSE(ConvertUTF16ToUTF8(u"abc", bytes, ufUTF16LE, uemReplace, bomWrite, true));
  EXPECT_EQ(bytes, "\xEF\xBB\xBF");
}

TEST(UnicodeConversionTest, LengthMarker) {
  // The two marker units carry a count in their low bytes, low byte first. So 0xE703,0xF800 means
  // 3, and 0xE700,0xF801 means 0 + 1*256 = 256.
  const char16_t marker3[] = {0xE703, 0xF800};
  const WideString text = WideString(marker3, 2) + u"abcdef";
  EXPECT_EQ(StripLengthMarker(text), u"abc");
  // WideToUTF8 strips the marker as well, keeping only the counted units.
  EXPECT_EQ(WideToUTF8(text), "abc");
  EXPECT_EQ(StripLengthMarker(Units({0xE700, 0xF801}) + WideString(300, u'x')), WideString(256, u'x'));
  EXPECT_EQ(StripLengthMarker(Units({0xE709, 0xF800}) + u"ab"), u"ab");  // no more than is there
  EXPECT_EQ(StripLengthMarker(Units({0xE700, 0xF800}) + u"ab"), u"");
  // A second unit outside 0xF8xx is not a marker, so the text is returned unchanged.
  EXPECT_EQ(StripLengthMarker(Units({0xE703, 0xF900}) + u"abcdef"), Units({0xE703, 0xF900}) + u"abcdef");
  EXPECT_EQ(StripLengthMarker(Units({0xE703})), Units({0xE703}));
}

TEST(UnicodeConversionTest, UTF8OrUTF16BE) {
  // An FE FF prefix selects big-endian UTF-16. Any other text is read as UTF-8.
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xFE\xFF\x00\x41\x4E\x2D"sv), u"A\u4E2D");
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xFE\xFF\x00\x41\x4E"sv), u"A\u4E00");  // odd last byte is a high byte
  // This literal has no sv, so it ends at its \x00. That leaves an odd byte, which becomes 0xDE00
  // and completes the pair.
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xFE\xFF\xD8\x3D\xDE\x00"), u"\U0001F600");
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xFE\xFF\xD8\x3D\x00\x41"sv), u"\uFFFDA");
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xFE\xFF"), u"");
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xC3\xA9"), u"\u00E9");
  // A lone FE is not a full prefix, so it is read as UTF-8, where it is invalid.
  EXPECT_EQ(UTF8OrUTF16BEToWide("\xFE"), u"\uFFFD");
  // The lone high surrogate and the noncharacter U+FFFF each become EF BF BD.
  EXPECT_EQ(WideToUTF8(Units({u'a', 0xD800, 0xFFFF})), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UnicodeConversionTest, ByteWidening) {
  // The explicit length keeps the embedded NUL.
  const std::string bytes("A\x00\x7E\x7F\x80\xFF", 6);
  EXPECT_EQ(WidenBytes(bytes), Units({0x41, 0x00, 0x7E, 0x7F, 0x80, 0xFF}));
  // BytesToWideASCII replaces every byte from 0x80 up.
  EXPECT_EQ(BytesToWideASCII(bytes), Units({0x41, 0x00, 0x7E, 0xFFFD, 0xFFFD, 0xFFFD}));
  // NarrowBytes keeps each unit's low byte, so 0x1FF becomes FF and 0x4E2D becomes 2D.
  EXPECT_EQ(NarrowBytes(Units({0x41, 0x00, 0x1FF, 0x4E2D})), std::string("A\x00\xFF\x2D", 4));
  // WideToLatin1Bytes drops units above 0xFF and keeps the ones after them, so FF survives past
  // 0x100.
  EXPECT_EQ(WideToLatin1Bytes(Units({0x41, 0x00, 0x100, 0xFF, 0x4E2D})), std::string("A\x00\xFF", 3));
}

}  // namespace
}  // namespace zenta
