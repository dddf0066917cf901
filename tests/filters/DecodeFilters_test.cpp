#include "engine/filters/DecodeFilters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>

#include "engine/filters/FlateCodec.h"
#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

TEST(ApplyDecodeFilterTest, FilterNames) {
  const std::string text = "Stream text (with) some <bytes> ~> and more";
  const std::string flate = DeflateString(text);
  const std::string lzw = codectest::PackLZWCodes({256, 'H', 'i', '!', 257}, true);
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"FlateDecode", flate, text},
      {"Fl", flate, text},
      {"ASCII85Decode", "87cURDZ~>", "Hello"},
      {"A85", "87cURDZ~>", "Hello"},
      {"ASCIIHexDecode", "48656C6C6F>", "Hello"},
      {"ASCIIHexDecode", "4", "\x40"},
      {"ASCIIHexDecode", "48 65 6c>\n4C 6F", "Hel"},  // nothing after the end marker
      {"LZWDecode", lzw, "Hi!"},
      // Passed through unchanged: short names other than Fl and A85, image and other filters.
      {"AHx", "48656C6C6F>", "48656C6C6F>"},
      {"LZW", lzw, lzw},
      {"RL", "abc", "abc"},
      {"CCF", "abc", "abc"},
      {"DCT", "abc", "abc"},
      {"DCTDecode", "\xFF\xD8\xFF", "\xFF\xD8\xFF"},
      {"RunLengthDecode",
       "\x02"
       "abc\x80",
       "\x02"
       "abc\x80"},
      {"Crypt", flate, flate},
      {"flatedecode", flate, flate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplyDecodeFilter(c.name, nullptr, c.input), c.expected);
  }
}

TEST(ApplyDecodeFilterTest, ChainOfASCII85ThenFlate) {
  const std::string text = codectest::SampleBytes(5000, 4);
  const std::string stored = codectest::EncodeASCII85(DeflateString(text));
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", nullptr, ApplyDecodeFilter("ASCII85Decode", nullptr, stored)),
            text);
}

TEST(ApplyDecodeFilterTest, FlateParameters) {
  // Columns 5 with PNG Up rows: rows of 6 bytes come out as 5.
  const std::string rows =
      std::string("\x02\x01\x02\x03\x04\x05", 6) + std::string("\x02\x01\x01\x01\x01\x01", 6);
  const std::string stored = DeflateString(rows);
  TPDFFilterParams parms;
  parms.Predictor = 12;
  parms.Columns = 5;
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored),
            std::string("\x01\x02\x03\x04\x05\x02\x03\x04\x05\x06", 10));
  parms.Predictor = 1;  // no predictor: the rows stay as stored
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored), rows);
  parms.Predictor = 12;
  parms.Columns = INT_MAX;
  parms.Colors = INT_MAX;
  parms.BitsPerComponent = INT_MAX;
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored), rows);
  parms.Columns = -1;
  EXPECT_EQ(ApplyDecodeFilter("FlateDecode", &parms, stored), rows);
}

TEST(ApplyDecodeFilterTest, LZWEarlyChangeAndPredictor) {
  // 300 literals run past the first width change, which tells the two code layouts apart.
  std::vector<unsigned> codes = {256};
  std::string text;
  for (unsigned k = 0; k < 300; ++k) {
    codes.push_back(k % 251);
    text.push_back(static_cast<char>(k % 251));
  }
  codes.push_back(257);
  const std::string early = codectest::PackLZWCodes(codes, true);
  const std::string late = codectest::PackLZWCodes(codes, false);
  TPDFFilterParams parms;
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", nullptr, early), text);
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, early), text);
  parms.EarlyChange = 0;
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, late), text);
  EXPECT_NE(ApplyDecodeFilter("LZWDecode", &parms, early), text);
  parms.EarlyChange = 2;  // only 1 means early
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, late), text);

  parms.EarlyChange = 1;
  parms.Predictor = 2;
  parms.Colors = 2;
  parms.Columns = 2;
  EXPECT_EQ(ApplyDecodeFilter("LZWDecode", &parms, codectest::PackLZWCodes({256, 1, 2, 3, 4, 257}, true)),
            std::string("\x01\x02\x04\x06", 4));
}

}  // namespace
}  // namespace zenta
