// Hostile TIFF data: every reading ends, within the data and within a bounded amount of work,
// whatever the counts and offsets claim. Run under AddressSanitizer these also show that no
// read leaves the data.
#include <gtest/gtest.h>

#include "engine/content/images/TPDFTIFF.h"
#include "tests/content/images/TIFFTestData.h"

namespace zenta {
namespace {

using namespace tifftest;

class TIFFHostileTest : public testing::TestWithParam<bool> {
 protected:
  TIFFWriter w{GetParam()};
  std::string Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) const {
    return w.U16(tag) + w.U16(type) + w.U32(count) +
           (type == kShort && count == 1 ? w.U16(value) + w.U16(0) : w.U32(value));
  }
  // An IFD of the entries, then the next-IFD pointer.
  std::string IFD(const std::vector<std::string>& entries, uint32_t next) const {
    std::string out = w.U16(entries.size());
    for (const auto& e : entries) out += e;
    return out + w.U32(next);
  }
  std::vector<int32_t> Widths(const std::string& data, int32_t wanted = -1) {
    tiff.LoadFromString(data, wanted);
    std::vector<int32_t> widths;
    TTIFFPage page;
    for (int32_t k = 1; tiff.GetPage(k, page); ++k) widths.push_back(page.Width);
    EXPECT_EQ(widths.size(), tiff.PageCount());
    return widths;
  }
  TPDFTIFF tiff;
};

TEST_P(TIFFHostileTest, EntryCountsBeyondTheData) {
  // 65535 entries declared, two present and a third cut: the two are read, and no next IFD.
  const std::string data =
      w.Header(8) + w.U16(0xFFFF) + Entry(256, kShort, 1, 5) + Entry(257, kShort, 1, 6) + "abcde";
  tiff.LoadFromString(data, -1);
  ASSERT_EQ(tiff.PageCount(), 1);
  TTIFFPage page;
  tiff.GetPage(1, page);
  EXPECT_EQ(page.Width, 5);
  EXPECT_EQ(page.Height, 6);
  EXPECT_EQ(tiff.IFDPointers().size(), 2u);
  EXPECT_EQ(tiff.IFDPointers()[1], "");
}

TEST_P(TIFFHostileTest, ValueCountsBeyondTheDataAreSkipped) {
  const std::string data =
      w.Header(8) +
      IFD({Entry(256, kShort, 1, 9), Entry(273, kLong, 0xFFFFFFFFu, 8), Entry(279, kLong, 0xFFFFFFFFu, 8),
           Entry(320, kShort, 0x80000000u, 8), Entry(347, kUndefined, 0xFFFFFFFFu, 8)},
          0);
  tiff.LoadFromString(data, -1);
  ASSERT_EQ(tiff.PageCount(), 1);
  TTIFFPage page;
  tiff.GetPage(1, page);
  EXPECT_EQ(page.Width, 9);
  EXPECT_TRUE(page.Strips.empty());
  EXPECT_TRUE(page.PaletteValues.empty());
}

TEST_P(TIFFHostileTest, OffsetsPastTheEnd) {
  // The first IFD outside the data: no pages.
  EXPECT_TRUE(Widths(w.Header(0xFFFFFFF0u) + "padding").empty());
  EXPECT_TRUE(tiff.ValidTIFF());
  // Values, strips and the next IFD outside the data.
  const std::string data =
      w.Header(8) + IFD({Entry(256, kShort, 1, 3), Entry(273, kLong, 4, 0xFFFFFFF0u),
                         Entry(279, kLong, 1, 1000), Entry(282, kRational, 1, 0x7FFFFFFF)},
                        0xFFFFFFFFu);
  EXPECT_EQ(Widths(data), (std::vector<int32_t>{3}));
  TTIFFPage page;
  tiff.GetPage(1, page);
  EXPECT_TRUE(page.Strips.empty());
  EXPECT_EQ(page.XRes, 0);
}

TEST_P(TIFFHostileTest, LoopsEndAtTheRepeatedIFD) {
  // An IFD that points to itself.
  EXPECT_EQ(Widths(w.Header(8) + IFD({Entry(256, kShort, 1, 1)}, 8)), (std::vector<int32_t>{1}));
  // A -> B -> A.
  const std::string b = IFD({Entry(256, kShort, 1, 2)}, 8);
  const std::string aba = w.Header(8) + IFD({Entry(256, kShort, 1, 1)}, 26) + b;
  EXPECT_EQ(Widths(aba), (std::vector<int32_t>{1, 2}));
  // Looking for a page past the loop reads the first page.
  EXPECT_EQ(Widths(aba, 5), (std::vector<int32_t>{1}));
  EXPECT_EQ(Widths(aba, 1), (std::vector<int32_t>{2}));
}

TEST_P(TIFFHostileTest, LongChainsStopAt65535Pages) {
  constexpr uint32_t kIFDs = 70000;
  std::string data = w.Header(8);
  for (uint32_t k = 0; k < kIFDs; ++k) {
    const auto at = static_cast<uint32_t>(data.size());
    data += IFD({Entry(256, kLong, 1, k)}, k + 1 == kIFDs ? 0 : at + 18);
  }
  tiff.LoadFromString(data, -1);
  EXPECT_TRUE(tiff.ValidTIFF());
  ASSERT_EQ(tiff.PageCount(), 65535);
  TTIFFPage page;
  ASSERT_TRUE(tiff.GetPage(65535, page));
  EXPECT_EQ(page.Width, 65534);
  EXPECT_EQ(Widths(data, 65534), (std::vector<int32_t>{65534}));
  EXPECT_EQ(Widths(data, 69999), (std::vector<int32_t>{0}));  // beyond the limit: the first page
}

TEST_P(TIFFHostileTest, SharedValuesCostNoMoreThanTheDataAllows) {
  // Thousands of IFDs, each with colour map, strip offsets and strip byte counts pointing at the
  // same 64 KB: read in full they would decode and copy gigabytes.
  constexpr uint32_t kIFDs = 4000;
  constexpr uint32_t kValues = 16384;
  const uint32_t shared = 8;
  std::string data = w.Header(8 + 4 * kValues);
  for (uint32_t k = 0; k < kValues; ++k) data += w.U32(shared);
  for (uint32_t k = 0; k < kIFDs; ++k) {
    const auto at = static_cast<uint32_t>(data.size());
    data += IFD({Entry(256, kShort, 1, 1), Entry(273, kLong, kValues, shared),
                 Entry(279, kLong, kValues, shared), Entry(320, kShort, 2 * kValues, shared)},
                k + 1 == kIFDs ? 0 : at + 2 + 4 * 12 + 4);
  }
  tiff.LoadFromString(data, -1);
  EXPECT_FALSE(tiff.ValidTIFF());
  EXPECT_LT(tiff.PageCount(), 40);
}

TEST_P(TIFFHostileTest, EveryCutOfASoundFileEnds) {
  const std::string data = w.Write({{{256, kLong, {40}, {}},
                                     {273, kLong, {8, 9, 10}, {}},
                                     {279, kLong, {1, 1, 1}, {}},
                                     {282, kRational, {300, 1}, {}},
                                     {320, kShort, {1, 2, 3, 4, 5, 6}, {}}},
                                    {{256, kLong, {41}, {}}}});
  for (size_t size = 0; size <= data.size(); ++size) {
    tiff.LoadFromString(std::string_view(data).substr(0, size), -1);
    EXPECT_LE(tiff.PageCount(), 2);
  }
  EXPECT_EQ(tiff.PageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, TIFFHostileTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

}  // namespace
}  // namespace zenta
