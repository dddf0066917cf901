/*
 * Checks the PDF date text written by DateTimeToPDFDate and NowAsPDFDate under several process
 * time zones. Each case installs its zone through a ZoneGuard, which sets TZ and reloads the C
 * library's zone state before the call, then restores the earlier TZ when the guard leaves scope.
 * Shifted instants and unshifted wall-clock values are compared as exact text, and the clock's
 * extreme points only by shape. The current time is checked by reading the text back with
 * InstantOf and requiring it to lie between two real-time clock readings taken around the call.
 */
#include "engine/syntax/PDFDateText.h"

#include <gtest/gtest.h>
#include <time.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

namespace zenta {
namespace {

// Sets TZ for one test and puts the previous value back afterwards.
class ZoneGuard {
 public:
  // The old value is copied into a string before setenv runs, because the pointer getenv returns
  // may not stay valid once the environment changes.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

std::chrono::system_clock::time_point Utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  using namespace std::chrono;
  return sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

// POSIX zone rules need no zone database: east with daylight time, west with daylight time,
// half-hour zones without it, and UTC.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// POSIX offsets count hours west of UTC, so EST5 is UTC-5 and CET-1 is UTC+1. M3.2.0 means the
// second Sunday of March and M11.1.0 the first Sunday of November, while /3 moves the Central
// European change back to 03:00.
constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

// With shift true, the instant is converted to the zone's local time and written with that
// moment's offset. In winter, 08:30 UTC becomes 09:30 +01'00' in Central Europe and 03:30 -05'00'
// on the US east coast, and a zero offset is written as Z.
TEST(PDFDateTextTest, InstantsAreWrittenInLocalTimeWithTheirOffset) {
  struct Case {
    const char* zone;
    std::chrono::system_clock::time_point instant;
    const char* expected;
  };
  // The two late-March Central European rows straddle the change to summer time at 01:00 UTC. One
  // second before it is local 01:59:59 at +01'00', and the next instant is 03:00:00 at +02'00', so
  // no 02 hour is ever written.
  const Case cases[] = {
      {"UTC0", Utc(2024, 1, 31, 8, 30, 0), "D:20240131083000Z"},
      {kCentralEurope, Utc(2024, 1, 31, 8, 30, 0), "D:20240131093000+01'00'"},
      {kCentralEurope, Utc(2024, 7, 1, 12, 0, 0), "D:20240701140000+02'00'"},
      {kCentralEurope, Utc(2024, 3, 31, 0, 59, 59), "D:20240331015959+01'00'"},  // last second of winter time
      {kCentralEurope, Utc(2024, 3, 31, 1, 0, 0), "D:20240331030000+02'00'"},
      {kUsEastern, Utc(2024, 1, 31, 8, 30, 0), "D:20240131033000-05'00'"},
      {kUsEastern, Utc(2024, 7, 1, 12, 0, 0), "D:20240701080000-04'00'"},
      {kUsEastern, Utc(2024, 1, 1, 3, 0, 0), "D:20231231220000-05'00'"},  // back into the old year
      {"<+0530>-5:30", Utc(2024, 2, 29, 20, 15, 7), "D:20240301014507+05'30'"},
      {"<-0330>3:30", Utc(2024, 6, 1, 0, 0, 0), "D:20240531203000-03'30'"},
  };
  for (const auto& c : cases) {
    ZoneGuard zone(c.zone);
    EXPECT_EQ(DateTimeToPDFDate(true, c.instant), c.expected) << c.zone;
  }
}

// With shift false, the fields of the time point are written unchanged as a wall-clock time, and
// only the offset comes from the zone, chosen for that date: noon stays noon, taking -05'00' in
// winter and -04'00' in summer.
TEST(PDFDateTextTest, UnshiftedValuesKeepTheirFieldsAndTakeTheOffsetOfThatDate) {
  struct Case {
    const char* zone;
    std::chrono::system_clock::time_point wallClock;
    const char* expected;
  };
  const Case cases[] = {
      {kUsEastern, Utc(2024, 1, 31, 12, 0, 0), "D:20240131120000-05'00'"},
      {kUsEastern, Utc(2024, 7, 1, 12, 0, 0), "D:20240701120000-04'00'"},
      {kCentralEurope, Utc(2024, 7, 1, 23, 59, 59), "D:20240701235959+02'00'"},
      {"UTC0", Utc(1999, 12, 31, 23, 59, 59), "D:19991231235959Z"},
  };
  for (const auto& c : cases) {
    ZoneGuard zone(c.zone);
    EXPECT_EQ(DateTimeToPDFDate(false, c.wallClock), c.expected) << c.zone;
  }
}

TEST(PDFDateTextTest, ExtremeTimePointsStillGiveFourDigitYears) {
  ZoneGuard zone(kUsEastern);
  using Clock = std::chrono::system_clock;
  for (bool shift : {true, false})
    for (auto point : {Clock::time_point::min(), Clock::time_point::max()}) {
      const std::string text = DateTimeToPDFDate(shift, point);
      EXPECT_TRUE(text.starts_with("D:")) << text;
      EXPECT_TRUE(text.size() == 17 || text.size() == 23) << text;  // 14 digits + "Z" or +HH'MM'
    }
}

// Reads a PDF date back into seconds since the epoch.
std::optional<int64_t> InstantOf(const std::string& text) {
  if (!text.starts_with("D:") || text.size() < 17) return std::nullopt;
  auto field = [&](size_t at, size_t length) {
    int value = -1;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return value;
  };
  // timegm reads the fields as UTC whatever TZ is set, so only the zone suffix decides the offset.
  tm fields{};
  fields.tm_year = field(2, 4) - 1900;
  fields.tm_mon = field(6, 2) - 1;
  fields.tm_mday = field(8, 2);
  fields.tm_hour = field(10, 2);
  fields.tm_min = field(12, 2);
  fields.tm_sec = field(14, 2);
  int64_t offset = 0;
  const std::string zone = text.substr(16);
  if (zone != "Z") {
    if (zone.size() != 7 || zone[3] != '\'' || zone[6] != '\'') return std::nullopt;
    // This is the offset in seconds east of UTC: +05'45' gives (5 * 60 + 45) * 60 = 20700, and
    // subtracting it turns local wall-clock seconds back into UTC.
    offset = (field(17, 2) * 60 + field(20, 2)) * 60 * (zone[0] == '-' ? -1 : 1);
  }
  return static_cast<int64_t>(timegm(&fields)) - offset;
}

// Whole seconds of the clock NowAsPDFDate reads. time() reads a coarser clock that may still
// show the previous second after the fine one has moved on, so it cannot bracket the call.
int64_t RealtimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

TEST(PDFDateTextTest, NowCarriesTheCurrentTimeAndTheZoneOfTheComputer) {
  struct Case {
    const char* zone;
    const char* suffix;
  };
  const Case cases[] = {{"UTC0", "Z"}, {"EST5", "-05'00'"}, {"<+0545>-5:45", "+05'45'"}};
  for (const auto& c : cases) {
    ZoneGuard zone(c.zone);
    const int64_t before = RealtimeSeconds();
    const std::string text = NowAsPDFDate();
    const int64_t after = RealtimeSeconds();
    EXPECT_TRUE(text.ends_with(c.suffix)) << text;
    auto instant = InstantOf(text);
    ASSERT_TRUE(instant.has_value()) << text;
    EXPECT_GE(*instant, before) << text;
    EXPECT_LE(*instant, after) << text;
  }
}

}  // namespace
}  // namespace zenta
