/*
 * Checks that RoundHalfEven sends exact halves to the even integer under all four floating-point
 * rounding modes. Values beyond int64 must clamp to its limits, and NaN must give 0.
 */
#include "engine/base/NumberRounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace zenta {
namespace {

TEST(NumberRoundingTest, HalvesGoToTheEvenNeighbourInEveryRoundingMode) {
  struct Case {
    double value;
    int64_t expected;
  };
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.49, 2},
      {2.51, 3},
      {-2.51, -3},
      {1e15 + 0.5, 1000000000000000},
      {4503599627370497.0, 4503599627370497},
      {1e300, std::numeric_limits<int64_t>::max()},
      {-1e300, std::numeric_limits<int64_t>::min()},
      {std::nan(""), 0},
  };
  // Each mode is set globally, so a rounding that leaned on the current mode would fail under at
  // least one of them.
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value << " mode " << mode;
  }
  // Puts back the default mode so later tests in the same process do not run under the last one
  // set.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace zenta
