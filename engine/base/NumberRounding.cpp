#include "engine/base/NumberRounding.h"

#include <cmath>
#include <limits>

namespace zenta {

int64_t RoundHalfEven(double Value) {
  if (std::isnan(Value)) return 0;
  // 2^63 is exact as a double; anything at or beyond it cannot be converted.
  constexpr double kLimit = 9223372036854775808.0;
  if (Value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (Value < -kLimit) return std::numeric_limits<int64_t>::min();
  const double lower = std::floor(Value);
  const double fraction = Value - lower;  // exact for doubles of this size
  double rounded = lower;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded += 1.0;
  if (rounded >= kLimit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(rounded);
}

}  // namespace zenta
