#pragma once
#include <cstdint>

namespace zenta {

// True when the 32-bit IEEE single pattern is a NaN: exponent all ones, mantissa not zero.
constexpr bool IsSingleNaN(uint32_t Bits) {
  return (Bits & 0x7F800000u) == 0x7F800000u && (Bits & 0x007FFFFFu) != 0;
}

}  // namespace zenta
