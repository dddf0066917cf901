#pragma once
#include <cstdint>

namespace zenta {

// The nearest integer, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4), whatever
// the floating-point rounding mode. Values beyond the 64-bit range give its ends; NaN gives 0.
int64_t RoundHalfEven(double Value);

}  // namespace zenta
