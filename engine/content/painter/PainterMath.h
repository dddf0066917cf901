#pragma once
// Small numeric rules the painter's parts share.
#include <cmath>
#include <initializer_list>

namespace zenta::painter {

inline constexpr double kDegreesToRadians = 0.017453292519943295769;
// Control-point distance of a quarter circle drawn as one cubic curve, per unit of radius.
inline constexpr double kBezierCircle = 4.0 / 3.0 * (1.4142135623730950488 - 1.0);

// Geometry with a non-finite argument draws nothing.
inline bool AllFinite(std::initializer_list<double> Values) {
  for (double Value : Values) {
    if (!std::isfinite(Value)) return false;
  }
  return true;
}

// A colour component: above 1 gives 1, below 0 (and NaN) gives 0.
inline double ClampUnit(double Value) {
  if (!(Value > 0)) return 0;
  return Value > 1 ? 1 : Value;
}

}  // namespace zenta::painter
