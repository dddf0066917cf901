#include "engine/filters/TPDFLZWDecompressor.h"

#include <gtest/gtest.h>

#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

using codectest::PackLZWCodes;

std::string Decode(const std::string& packed, bool earlyChange,
                   TPDFLZWFillOrder order = TPDFLZWFillOrder::foTop) {
  TPDFLZWDecompressor decompressor;
  decompressor.SetEarlyChange(earlyChange);
  decompressor.SetFillOrder(order);
  return decompressor.Decompress(packed);
}

const std::string kStandardExample("\x2D\x2D\x2D\x2D\x2D\x41\x2D\x2D\x2D\x42",
                                   10);  // 45 45 45 45 45 65 45 45 45 66

TEST(TPDFLZWDecompressorTest, DecodesTheStandardsExample) {
  // The standard's own bytes for this code sequence.
  const std::string published("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
  EXPECT_EQ(PackLZWCodes({256, 45, 258, 258, 65, 259, 66, 257}, true), published);
  EXPECT_EQ(Decode(published, true), kStandardExample);
  // Without the end code, and with the last byte cut so that only padding bits are lost.
  EXPECT_EQ(Decode(PackLZWCodes({256, 45, 258, 258, 65, 259, 66}, true), true), kStandardExample);
  // Without the leading clear code.
  EXPECT_EQ(Decode(PackLZWCodes({45, 258, 258, 65, 259, 66, 257}, true), true), kStandardExample);
  // Cut inside the sixth code: the five whole codes before it are kept.
  EXPECT_EQ(Decode(published.substr(0, 6), true), kStandardExample.substr(0, 6));
}

// Literal codes fill the table one entry per code; after the width change, codes that name
// early entries check that the table was built right. Entry 256 + k holds the k-1-th and k-th
// literals.
TEST(TPDFLZWDecompressorTest, CodesWidenAtTheRightCodeWithAndWithoutEarlyChange) {
  std::vector<unsigned> codes = {256};
  std::string expected;
  for (unsigned k = 1; k <= 1100; ++k) {
    const unsigned literal = (k * 37) & 0xFF;
    codes.push_back(literal);
    expected.push_back(static_cast<char>(literal));
  }
  for (const unsigned entry : {258u, 300u, 700u}) {  // literals k = entry - 257 and the next
    codes.push_back(entry);
    expected.push_back(static_cast<char>(((entry - 257) * 37) & 0xFF));
    expected.push_back(static_cast<char>(((entry - 256) * 37) & 0xFF));
  }
  codes.push_back(257);
  for (const bool early : {true, false}) {
    for (const bool msbFirst : {true, false}) {
      SCOPED_TRACE(testing::Message() << "early " << early << " msb first " << msbFirst);
      const auto order = msbFirst ? TPDFLZWFillOrder::foTop : TPDFLZWFillOrder::foBottom;
      const std::string packed = PackLZWCodes(codes, early, msbFirst);
      EXPECT_EQ(Decode(packed, early, order), expected);
      EXPECT_NE(Decode(packed, !early, order).substr(0, expected.size()), expected);
    }
  }
}

TEST(TPDFLZWDecompressorTest, ClearCodeRestartsTheTable) {
  // Entry 258 is "AB" before the clear and "CD" after it.
  const std::string packed = PackLZWCodes({256, 'A', 'B', 258, 256, 'C', 'D', 258, 257}, true);
  EXPECT_EQ(Decode(packed, true), "ABABCDCD");
}

TEST(TPDFLZWDecompressorTest, DamagedCodesDoNotFail) {
  // A code beyond the next free entry decodes like the one being defined; a code naming no
  // entry right after a clear is skipped.
  EXPECT_EQ(Decode(PackLZWCodes({256, 'A', 400, 257}, true), true), "AAA");
  EXPECT_EQ(Decode(PackLZWCodes({256, 300, 'X', 257}, true), true), "X");
  EXPECT_EQ(Decode("", true), "");
  EXPECT_EQ(Decode(std::string(1, '\0'), true), "");
}

TEST(TPDFLZWDecompressorTest, FullTableTakesNoMoreEntries) {
  // 3839 literals define entries 258..4095; entry 256 + k holds literals k-1 and k.
  std::vector<unsigned> codes = {256};
  std::string expected;
  for (unsigned k = 1; k <= 3839; ++k) {
    codes.push_back(k % 200);
    expected.push_back(static_cast<char>(k % 200));
  }
  // Once full, the table keeps entry 4095 as it was defined.
  for (const unsigned code : {unsigned{'X'}, 4095u, 300u, 257u}) codes.push_back(code);
  expected += "X";
  expected.push_back(static_cast<char>(3838 % 200));
  expected.push_back(static_cast<char>(3839 % 200));
  expected.push_back(static_cast<char>(43 % 200));
  expected.push_back(static_cast<char>(44 % 200));
  for (const bool early : {true, false}) EXPECT_EQ(Decode(PackLZWCodes(codes, early), early), expected);
}

TEST(TPDFLZWDecompressorTest, BombStopsAtTheLimit) {
  // Each code names the entry being defined, one byte longer each time, until the table is
  // full; then the longest entry again and again.
  std::vector<unsigned> codes = {256, 0};
  for (unsigned code = 258; code < 4096; ++code) codes.push_back(code);
  for (int i = 0; i < 2000; ++i) codes.push_back(4095);
  codes.push_back(257);
  const std::string packed = PackLZWCodes(codes, true);
  ASSERT_LT(packed.size(), 10000u);
  const std::size_t limit = 1 << 20;
  codectest::ScopedDecodeLimit guard(limit);
  EXPECT_EQ(Decode(packed, true), std::string(limit, '\0'));
}

TEST(TPDFLZWDecompressorTest, PredictorsAfterLZW) {
  TPDFLZWDecompressor decompressor;
  decompressor.SetEarlyChange(true);
  TPDFLZWParms parms;
  parms.Columns = 3;
  // TIFF: 3 one-byte pixels per row.
  parms.Predictor = 2;
  EXPECT_EQ(decompressor.Decompress(PackLZWCodes({256, 1, 1, 1, 5, 0, 2, 257}, true), parms),
            std::string("\x01\x02\x03\x05\x05\x07", 6));
  // PNG: a Sub row, then an Up row.
  parms.Predictor = 10;
  EXPECT_EQ(decompressor.Decompress(PackLZWCodes({256, 1, 1, 1, 1, 2, 1, 1, 1, 257}, true), parms),
            std::string("\x01\x02\x03\x02\x03\x04", 6));
  // Other values leave the data as it is.
  parms.Predictor = 5;
  EXPECT_EQ(decompressor.Decompress(PackLZWCodes({256, 1, 1, 1, 1, 257}, true), parms),
            std::string(4, '\x01'));
}

}  // namespace
}  // namespace zenta
