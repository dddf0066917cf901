#pragma once
// Whole milliseconds from a time point to now, on the time point's own clock (use steady_clock
// for measuring; a wall-clock time point gives the wall-clock difference). Negative for a time
// point in the future; held to the int range rather than overflowing.
#include <chrono>
#include <cmath>
#include <limits>

namespace zenta {

template <class Clock, class Duration>
int ElapsedSince(std::chrono::time_point<Clock, Duration> Time) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  // Each side converts on its own, so even an extreme Time cannot overflow the subtraction.
  const double elapsed =
      Milliseconds(Clock::now().time_since_epoch()).count() - Milliseconds(Time.time_since_epoch()).count();
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  if (!(elapsed > lowest)) return std::numeric_limits<int>::min();
  if (!(elapsed < highest)) return std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(elapsed));
}

}  // namespace zenta
