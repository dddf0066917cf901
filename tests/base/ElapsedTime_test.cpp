/*
 * Checks ElapsedSince against a hand-driven clock. It returns whole milliseconds from a start
 * point to the clock's current time, truncated toward zero, negative for a start in the future and
 * clamped to the int range.
 */
#include "engine/base/ElapsedTime.h"

#include <gtest/gtest.h>

#include <climits>

namespace zenta {
namespace {

// A clock the test moves by hand.
struct ManualClock {
  using duration = std::chrono::microseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ManualClock>;
  static constexpr bool is_steady = true;
  // The current time is a static shared by every use of the clock, so the test sets it before any
  // case.
  static inline time_point current{};
  static time_point now() { return current; }
};

TEST(ElapsedTimeTest, WholeMillisecondsSaturatingAtTheIntRange) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  ManualClock::current = ManualClock::time_point(microseconds(10'000'999));
  struct Case {
    ManualClock::time_point start;
    int expected;
  };
  // With now at 10,000,999 µs, a start at 0 gives 10,000 ms because the extra 999 µs are dropped.
  // Forty days back is 3,456,000,000 ms, past INT_MAX, so that case saturates.
  const Case cases[] = {
      {ManualClock::time_point(microseconds(0)), 10'000},
      {ManualClock::time_point(microseconds(10'000'000)), 0},
      {ManualClock::time_point(microseconds(10'000'999)), 0},
      {ManualClock::time_point(microseconds(12'000'999)), -2'000},
      {ManualClock::time_point(std::chrono::hours(-24 * 40)), INT_MAX},
      {ManualClock::time_point::min(), INT_MAX},
      {ManualClock::time_point::max(), INT_MIN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ElapsedSince(c.start), c.expected) << c.start.time_since_epoch().count();
  // A coarser time point on the same clock.
  EXPECT_EQ(
      ElapsedSince(std::chrono::time_point_cast<milliseconds>(ManualClock::time_point(microseconds(1000)))),
      9'999);
}

}  // namespace
}  // namespace zenta
