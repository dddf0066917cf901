// The IFD entry reader over every field type, in both byte orders.
#include <gtest/gtest.h>

#include <bit>

#include "engine/content/images/TIFFEntry.h"
#include "tests/content/images/TIFFTestData.h"

namespace zenta {
namespace {

using namespace tifftest;

// Parameter true writes and reads big-endian (MM) data, and false little-endian (II); every test
// runs in both byte orders.
class TIFFEntryTest : public testing::TestWithParam<bool> {
 protected:
  // Writes the fields as one IFD and reads its entries back in order.
  std::vector<TTIFFEntry> RoundTrip(const std::vector<Field>& fields, std::string* bytes = nullptr) {
    const TIFFWriter writer(GetParam());
    const std::string data = writer.Write({fields});
    if (bytes) *bytes = data;
    // The view must use the same byte order as the writer, or every multi-byte value would read
    // swapped.
    const TTIFFData view(data, GetParam() ? TTIFFByteOrder::boBigEndian : TTIFFByteOrder::boLittleEndian);
    std::vector<TTIFFEntry> entries;
    // The entries start at 10: 8 header bytes, then the IFD's 2-byte entry count.
    uint64_t position = 10;
    for (size_t k = 0; k < fields.size(); ++k) entries.push_back(ReadTIFFEntry(view, position));
    // Each read advances position by exactly one 12-byte entry, whether its values sit inline or
    // elsewhere.
    EXPECT_EQ(position, 10 + 12 * fields.size());
    return entries;
  }
};

TEST_P(TIFFEntryTest, EveryTypeReadsItsValues) {
  const auto e = RoundTrip({
      {256, kByte, {7, 255}, {}},
      {257, kAscii, {}, std::string("camera\0", 7)},
      {258, kAscii, {}, std::string("\0", 1)},
      {259, kShort, {65535}, {}},
      {260, kShort, {1, 2, 3}, {}},
      {261, kLong, {0xFFFFFFF0u}, {}},
      {262, kSLong, {0xFFFFFFFFu, 5}, {}},
      {263, kSByte, {0x80}, {}},
      {264, kSShort, {0xFFFE}, {}},
      {265, kRational, {300, 1, 3, 0}, {}},
      {266, kSRational, {0xFFFFFFFFu, 2}, {}},
      {267, kFloat, {std::bit_cast<uint32_t>(1.5f)}, {}},
      {268, kDouble, {std::bit_cast<uint64_t>(-2.25)}, {}},
      {269, kUndefined, {}, std::string("\x01\x00\xFF\x7F\x10", 5)},
  });
  // Signed readings, worked: SLONG 0xFFFFFFFF is -1, SBYTE 0x80 is -128, SSHORT 0xFFFE is -2, and
  // SRATIONAL 0xFFFFFFFF over 2 is -0.5.
  EXPECT_EQ(e[0].IntegerValues, (std::vector<int64_t>{7, 255}));
  // The ASCII terminator is dropped, and a lone NUL gives an empty string.
  EXPECT_EQ(e[1].StringValue, "camera");
  EXPECT_EQ(e[2].StringValue, "");
  EXPECT_EQ(e[3].IntegerValues, (std::vector<int64_t>{65535}));
  EXPECT_EQ(e[4].IntegerValues, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(e[5].IntegerValues, (std::vector<int64_t>{4294967280}));  // offsets are unsigned
  EXPECT_EQ(e[6].IntegerValues, (std::vector<int64_t>{-1, 5}));
  EXPECT_EQ(e[7].IntegerValues, (std::vector<int64_t>{-128}));
  EXPECT_EQ(e[8].IntegerValues, (std::vector<int64_t>{-2}));
  EXPECT_EQ(e[9].DoubleValues, (std::vector<double>{300.0, 0.0}));  // a zero denominator reads 0
  EXPECT_EQ(e[10].DoubleValues, (std::vector<double>{-0.5}));
  EXPECT_EQ(e[11].DoubleValues, (std::vector<double>{1.5}));
  EXPECT_EQ(e[12].DoubleValues, (std::vector<double>{-2.25}));
  // UNDEFINED keeps its bytes exactly, zero byte included.
  EXPECT_EQ(e[13].StringValue, std::string("\x01\x00\xFF\x7F\x10", 5));
  // Only numeric types get value arrays, and only the array of their kind.
  for (int k : {1, 2, 13}) EXPECT_TRUE(e[k].IntegerValues.empty() && e[k].DoubleValues.empty()) << k;
  EXPECT_TRUE(e[3].DoubleValues.empty());
  EXPECT_TRUE(e[9].IntegerValues.empty());
  for (const auto& entry : e) EXPECT_FALSE(entry.Skipped);
}

TEST_P(TIFFEntryTest, CountZeroGivesOneZeroValue) {
  const auto e = RoundTrip({{256, kLong, {}, {}}});
  // Length keeps the declared count of 0, yet each value array holds one zero.
  EXPECT_EQ(e[0].Length, 0u);
  EXPECT_EQ(e[0].IntegerValues, (std::vector<int64_t>{0}));
  EXPECT_EQ(e[0].DoubleValues, (std::vector<double>{0.0}));
}

TEST_P(TIFFEntryTest, CountBeyondTheDataIsSkipped) {
  const TIFFWriter writer(GetParam());
  const auto order = GetParam() ? TTIFFByteOrder::boBigEndian : TTIFFByteOrder::boLittleEndian;
  // The types cover element sizes 1, 4 and 8, so the declared byte total differs by type but lies
  // beyond the data in every case.
  for (const uint16_t type : {kByte, kAscii, kLong, kUndefined, kDouble}) {
    // One entry claiming four billion values at offset 8.
    const std::string data = writer.Header(8) + writer.U16(1) + writer.U16(273) + writer.U16(type) +
                             writer.U32(0xFFFFFFFFu) + writer.U32(8) + writer.U32(0);
    uint64_t position = 10;
    const TTIFFEntry entry = ReadTIFFEntry(TTIFFData(data, order), position);
    EXPECT_TRUE(entry.Skipped) << type;
    EXPECT_TRUE(entry.IntegerValues.empty() && entry.DoubleValues.empty() && entry.StringValue.empty());
    // Length still reports the declared count, though no value was read.
    EXPECT_EQ(entry.Length, 0xFFFFFFFFu);
  }
}

TEST_P(TIFFEntryTest, ValuesPastTheEndAreCut) {
  std::string data;
  RoundTrip({{273, kLong, {10, 20, 30, 40}, {}}}, &data);
  // The four values follow the IFD; cut the data inside the third.
  data.resize(data.size() - 6);
  const auto order = GetParam() ? TTIFFByteOrder::boBigEndian : TTIFFByteOrder::boLittleEndian;
  uint64_t position = 10;
  const TTIFFEntry entry = ReadTIFFEntry(TTIFFData(data, order), position);
  EXPECT_EQ(entry.IntegerValues, (std::vector<int64_t>{10, 20}));
}

// The names II and MM label each instance by its byte order.
INSTANTIATE_TEST_SUITE_P(ByteOrders, TIFFEntryTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

}  // namespace
}  // namespace zenta
