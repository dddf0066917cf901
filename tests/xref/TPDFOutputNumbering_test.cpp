// The numbers of a file being written: the caller's numbers get 1, 2, 3... in the order met, each
// keeps its file number however it is stored (by index for numbers near the count met, hashed
// beyond), and a stored numbering taken up again is checked for gaps and doubles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/xref/TPDFOutputNumbering.h"

namespace zenta {
namespace {

TEST(TPDFOutputNumbering, NumbersInTheOrderMetWhereverKept) {
  struct Case {
    std::string name;
    std::vector<int64_t> met;  // in order; the file numbers expected are 1, 2, ... for new ones
  };
  std::vector<int64_t> filling;  // enough numbers for the table by index to grow past 6000
  for (int64_t n = 1; n <= 3000; ++n) filling.push_back(n);
  std::vector<int64_t> farFirst = {6000, 1000000000};
  farFirst.insert(farFirst.end(), filling.begin(), filling.end());
  farFirst.push_back(6000);  // met again: its first number
  const std::vector<Case> cases = {
      {"ascending from 1", {1, 2, 3, 4}},
      {"scattered, with repeats", {40, 7, 40, 3000, 7, 1}},
      {"numbers beyond the table, kept when it grows over them", farFirst},
      {"a lone number in the billions", {1, 2000000000, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFOutputNumbering numbering;
    std::vector<std::pair<int64_t, int32_t>> given;
    for (int64_t number : c.met) {
      int32_t expected = static_cast<int32_t>(given.size()) + 1;
      for (const auto& [known, fileNumber] : given)
        if (known == number) expected = fileNumber;
      ASSERT_EQ(numbering.Meet(number), expected) << number;
      if (expected == static_cast<int32_t>(given.size()) + 1) given.emplace_back(number, expected);
    }
    EXPECT_EQ(numbering.Count(), static_cast<int32_t>(given.size()));
    for (const auto& [number, fileNumber] : given) EXPECT_EQ(numbering.Find(number), fileNumber) << number;
    EXPECT_EQ(numbering.Find(4999), 0);  // never met
    EXPECT_EQ(numbering.Find(1999999999), 0);
    EXPECT_EQ(numbering.Entries().size(), given.size());
    EXPECT_TRUE(numbering.Dense());
  }
  // Numbers below 1 name no object.
  TPDFOutputNumbering numbering;
  EXPECT_EQ(numbering.Meet(0), 0);
  EXPECT_EQ(numbering.Meet(-7), 0);
  EXPECT_EQ(numbering.Count(), 0);

  // A numbering taken up again must give 1..Count() once each.
  struct Restored {
    std::vector<std::pair<int64_t, int32_t>> entries;
    bool dense;
    int32_t next;  // the file number Meet gives a new number afterwards
  };
  const Restored restored[] = {
      {{{10, 2}, {3, 1}, {900000, 3}}, true, 4},
      {{{10, 1}, {3, 3}}, false, 4},  // 2 missing
      {{{10, 1}, {3, 1}}, false, 2},  // 1 twice
  };
  for (const Restored& r : restored) {
    TPDFOutputNumbering again;
    for (const auto& [number, fileNumber] : r.entries) again.Restore(number, fileNumber);
    EXPECT_EQ(again.Dense(), r.dense);
    for (const auto& [number, fileNumber] : r.entries)
      if (r.dense) {
        EXPECT_EQ(again.Find(number), fileNumber);
      }
    EXPECT_EQ(again.Meet(77), r.next);
  }
}

}  // namespace
}  // namespace zenta
