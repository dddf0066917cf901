#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "engine/base/TVRXSortedUniqueIntegerList.h"
#include "engine/base/TZentaPDFIntegerList2.h"

namespace zenta {
namespace {

// Hostile object numbers: one near 2^31 and one in each of many far-apart blocks. A flag array
// up to the largest value would take gigabytes.
std::vector<int32_t> HostileNumbers() {
  std::vector<int32_t> numbers = {INT_MAX, INT_MAX - 1, INT_MAX - 65536, 0};
  for (int32_t block = 1; block < 32768; block += 97) numbers.push_back(block * 65536 + 12345);
  return numbers;
}

constexpr size_t kSmall = 1 << 20;

TEST(TVRXSortedUniqueIntegerListTest, AddUniqueContainsAndClear) {
  TVRXSortedUniqueIntegerList set;
  EXPECT_TRUE(set.AddUnique(70000));
  EXPECT_FALSE(set.AddUnique(70000));
  EXPECT_TRUE(set.Contains(70000));
  EXPECT_FALSE(set.Contains(70001));
  EXPECT_FALSE(set.Contains(69999));
  EXPECT_FALSE(set.Contains(70000 - 65536));
  EXPECT_FALSE(set.AddUnique(-1));
  EXPECT_FALSE(set.AddUnique(INT_MIN));
  EXPECT_FALSE(set.Contains(-1));
  EXPECT_FALSE(set.Contains(INT_MIN));
  set.Clear();
  EXPECT_FALSE(set.Contains(70000));
  EXPECT_TRUE(set.AddUnique(70000));
}

TEST(TVRXSortedUniqueIntegerListTest, HugeNumbersStaySmall) {
  TVRXSortedUniqueIntegerList set;
  const std::vector<int32_t> numbers = HostileNumbers();
  for (int32_t n : numbers) EXPECT_TRUE(set.AddUnique(n)) << n;
  for (int32_t n : numbers) EXPECT_TRUE(set.Contains(n)) << n;
  for (int32_t n : {INT_MAX - 2, INT_MAX - 65535, 65536 + 12346, 1}) EXPECT_FALSE(set.Contains(n)) << n;
  EXPECT_LT(set.AllocatedBytes(), kSmall);
}

// Membership must agree with a plain set whether a block is sparse or dense (dense blocks
// change their representation past a threshold).
TEST(TVRXSortedUniqueIntegerListTest, AgreesWithAReferenceSetForSparseAndDenseBlocks) {
  std::mt19937 random(7);
  TVRXSortedUniqueIntegerList set;
  std::set<int32_t> reference;
  auto add = [&](int32_t n) { ASSERT_EQ(set.AddUnique(n), reference.insert(n).second) << n; };
  for (int32_t n = 0; n < 70000; n += 3) add(n);  // dense, spans two blocks
  for (int i = 0; i < 5000; ++i) add(200000 + static_cast<int32_t>(random() % 3000));  // dense, random order
  for (int i = 0; i < 3000; ++i) add(static_cast<int32_t>(random() % INT_MAX));        // scattered
  for (int32_t n = 0; n < 72000; ++n) ASSERT_EQ(set.Contains(n), reference.count(n) == 1) << n;
  for (int32_t n = 199990; n < 203010; ++n) ASSERT_EQ(set.Contains(n), reference.count(n) == 1) << n;
  for (int32_t n : reference) ASSERT_TRUE(set.Contains(n));
}

TEST(TZentaPDFIntegerList2Test, KeepsInsertionOrderAndAnswersMembership) {
  TZentaPDFIntegerList2 list;
  for (int32_t v : {5, 70000, 5, -3, INT_MAX}) list.Add(v);
  ASSERT_EQ(list.Count(), 4);  // the negative value is not taken; repeats are
  EXPECT_EQ(list.GetValue(0), 5);
  EXPECT_EQ(list.GetValue(1), 70000);
  EXPECT_EQ(list.GetValue(2), 5);
  EXPECT_EQ(list.GetValue(3), INT_MAX);
  EXPECT_EQ(list.GetValue(4), 0);
  EXPECT_EQ(list.GetValue(-1), 0);
  EXPECT_TRUE(list.Contains(70000));
  EXPECT_TRUE(list.Contains(INT_MAX));
  EXPECT_FALSE(list.Contains(70001));
  EXPECT_FALSE(list.Contains(-3));
  EXPECT_FALSE(list.Contains(INT_MAX - 1));
}

TEST(TZentaPDFIntegerList2Test, HugeNumbersStaySmall) {
  TZentaPDFIntegerList2 list;
  for (int32_t n : HostileNumbers()) list.Add(n);
  for (int32_t n : HostileNumbers()) EXPECT_TRUE(list.Contains(n)) << n;
  EXPECT_FALSE(list.Contains(INT_MAX - 2));
  EXPECT_LT(list.AllocatedBytes(), kSmall);
}

}  // namespace
}  // namespace zenta
