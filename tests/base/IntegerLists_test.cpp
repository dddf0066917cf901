/*
 * Tests three integer containers. One is a plain int32 list with indexed access, sorting and
 * bounds errors, another a sortable int64 list with a next-value lookup, the last a key-value list
 * looked up by key after sorting. Results are compared with the standard library's sort or with
 * direct expectations, and random inputs use fixed seeds so failures repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/base/TVRXIntegerPairList.h"
#include "engine/base/TVRXSortedInt64List.h"
#include "engine/base/TZentaPDFIntegerList.h"

namespace zenta {
namespace {

// Copies the list out through GetValue, so the whole contents compare in one assertion.
std::vector<int32_t> Values(const TZentaPDFIntegerList& list) {
  std::vector<int32_t> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(list.GetValue(i));
  return values;
}

TEST(TZentaPDFIntegerListTest, SortsExtremeValuesWithoutOverflow) {
  // A comparison by subtraction gets INT_MIN against positive values wrong.
  const std::vector<int32_t> input = {5, INT_MIN, INT_MAX, -1, 0, INT_MAX - 1, INT_MIN + 1, 5};
  // The duplicate 5 and the neighbours of both extremes check ordering next to INT_MIN and
  // INT_MAX.
  TZentaPDFIntegerList list;
  for (int32_t v : input) list.Add(v);
  std::vector<int32_t> ascending = input;
  std::sort(ascending.begin(), ascending.end());
  list.SortList();
  EXPECT_EQ(Values(list), ascending);
  list.SortListReverse();
  std::reverse(ascending.begin(), ascending.end());
  EXPECT_EQ(Values(list), ascending);
}

TEST(TZentaPDFIntegerListTest, LookupsAndIndexErrors) {
  TZentaPDFIntegerList list;
  // Add returns the index of the new element.
  EXPECT_EQ(list.Add(10), 0);
  EXPECT_EQ(list.Add(30), 1);
  list.Insert(1, 20);
  // Inserting at index 3 into three elements appends; inserting at index 5 into four elements
  // throws.
  list.Insert(3, 40);
  EXPECT_EQ(Values(list), (std::vector<int32_t>{10, 20, 30, 40}));
  EXPECT_EQ(list.IndexOf(30), 2);
  EXPECT_EQ(list.IndexOf(31), -1);
  EXPECT_TRUE(list.Find(40));
  EXPECT_FALSE(list.Find(0));
  // Reads, inserts and deletes at indexes outside the list all throw EListError.
  EXPECT_THROW(list.GetValue(4), EListError);
  EXPECT_THROW(list.GetValue(-1), EListError);
  EXPECT_THROW(list.Insert(5, 1), EListError);
  EXPECT_THROW(list.Delete(4), EListError);
  list.Delete(0);
  EXPECT_EQ(list.GetValue(0), 20);
}

TEST(TVRXSortedInt64ListTest, GetNextNumAfterSorting) {
  TVRXSortedInt64List list;
  for (int64_t v : {30, 20, 10, 20}) list.Add(v);
  list.Sort();
  struct Case {
    int64_t value, next;
  };
  // After sorting to 10, 20, 20, 30, GetNextNum returns the first value greater than the argument,
  // or the last value when none is greater, so 30 and 35 both give 30.
  const Case cases[] = {{15, 20}, {20, 30}, {35, 30}, {30, 30}, {10, 20}, {-5, 10}, {25, 30}};
  for (const auto& c : cases) EXPECT_EQ(list.GetNextNum(c.value), c.next) << "after " << c.value;

  TVRXSortedInt64List single;
  single.Add(7);
  single.Sort();
  EXPECT_EQ(single.GetNextNum(0), 7);
  EXPECT_EQ(single.GetNextNum(9), 7);
}

TEST(TVRXSortedInt64ListTest, ShellSortMatchesStandardSortOnRandomOffsets) {
  std::mt19937_64 random(12345);
  // Sizes run from an empty list up to 4099 elements, so both trivial and long inputs go through
  // the sort.
  for (size_t count : {0u, 1u, 2u, 3u, 5u, 17u, 1000u, 4099u}) {
    TVRXSortedInt64List list;
    std::vector<int64_t> expected;
    for (size_t i = 0; i < count; ++i) {
      // Signed 64-bit values, with repeats and offsets beyond 4 GB.
      const int64_t v = static_cast<int64_t>(random()) >> (i % 3 == 0 ? 0 : 40);
      list.Add(v);
      expected.push_back(v);
    }
    list.Sort();
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(list.Count(), static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(list.GetValue(static_cast<int>(i)), expected[i]) << count;
  }
}

TEST(TVRXIntegerPairListTest, ValuesFollowTheirKeysThroughTheSort) {
  std::mt19937 random(99);
  std::vector<int32_t> keys = {INT_MIN, INT_MAX, 0, -7};
  for (int i = 0; i < 3000; ++i) keys.push_back(static_cast<int32_t>(random()));
  std::sort(keys.begin(), keys.end());
  // Keys are made unique, extremes included, then shuffled so the sort has real work.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::shuffle(keys.begin(), keys.end(), random);

  TVRXIntegerPairList list;
  // Each value is its key XORed with a fixed mask, so a value found under the wrong key would not
  // match.
  for (int32_t key : keys) list.Add(key, key ^ 0x5A5A5A5A);
  list.Sort();
  for (int32_t key : keys) ASSERT_EQ(list.GetValue(key), key ^ 0x5A5A5A5A) << key;
  int32_t missing = 1;
  while (std::find(keys.begin(), keys.end(), missing) != keys.end()) ++missing;
  // A key absent from the list gives 0; missing is the smallest positive integer not among the
  // keys.
  EXPECT_EQ(list.GetValue(missing), 0);

  TVRXIntegerPairList empty;
  empty.Sort();
  // An empty list sorts and looks up without error, returning 0.
  EXPECT_EQ(empty.GetValue(3), 0);
}

}  // namespace
}  // namespace zenta
