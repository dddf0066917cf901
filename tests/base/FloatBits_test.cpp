/*
 * Checks IsSingleNaN against the hardware's own NaN test on IEEE single bit patterns: zeros, a
 * denormal, finite values, infinities, and quiet, signalling and negative NaNs.
 */
#include "engine/base/FloatBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace zenta {
namespace {

TEST(FloatBitsTest, MatchesTheFloatingPointUnitOnEveryClassOfPattern) {
  const uint32_t patterns[] = {0x00000000, 0x80000000, 0x00000001, 0x3F800000, 0x7F7FFFFF, 0x7F800000,
                               0xFF800000, 0x7F800001, 0x7FC00000, 0xFFFFFFFF, 0x7FBFFFFF, 0xFF800001};
  for (uint32_t bits : patterns)
    EXPECT_EQ(IsSingleNaN(bits), std::isnan(std::bit_cast<float>(bits))) << std::hex << bits;
}

}  // namespace
}  // namespace zenta
