#include "engine/syntax/PDFDateText.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace zenta {
namespace {

// 0001-01-02 and 9999-12-30 (UTC): a day inside the four-digit years on each side, so that no
// zone offset can push the local date out of them.
constexpr time_t kEarliestSeconds = -62135596800 + 86400;
constexpr time_t kLatestSeconds = 253402300799 - 86400;

void AppendPadded(std::string& out, long value, int width) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (long n = end - digits; n < width; ++n) out += '0';
  out.append(digits, end);
}

std::string FormatPDFDate(const tm& fields, long offsetSeconds) {
  std::string text = "D:";
  AppendPadded(text, fields.tm_year + 1900L, 4);
  AppendPadded(text, fields.tm_mon + 1L, 2);
  AppendPadded(text, fields.tm_mday, 2);
  AppendPadded(text, fields.tm_hour, 2);
  AppendPadded(text, fields.tm_min, 2);
  AppendPadded(text, fields.tm_sec, 2);
  const long minutes = offsetSeconds / 60;
  if (minutes == 0) return text + "Z";
  text += minutes > 0 ? '+' : '-';
  AppendPadded(text, std::min(std::labs(minutes) / 60, 99L), 2);
  text += '\'';
  AppendPadded(text, std::labs(minutes) % 60, 2);
  text += '\'';
  return text;
}

time_t ClampedSeconds(std::chrono::system_clock::time_point Value) {
  // Whole seconds first: comparing in the clock's finer unit could overflow at the bounds.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(Value).time_since_epoch().count();
  return static_cast<time_t>(std::clamp<int64_t>(seconds, kEarliestSeconds, kLatestSeconds));
}

std::string LocalPDFDate(time_t seconds) {
  tzset();  // pick up a zone changed while the program runs
  tm local{};
  if (!localtime_r(&seconds, &local)) {
    gmtime_r(&seconds, &local);
    return FormatPDFDate(local, 0);
  }
  return FormatPDFDate(local, local.tm_gmtoff);
}

}  // namespace

std::string NowAsPDFDate() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalPDFDate(now.tv_sec);
}

std::string DateTimeToPDFDate(bool ShiftToLocal, std::chrono::system_clock::time_point Value) {
  const time_t seconds = ClampedSeconds(Value);
  if (ShiftToLocal) return LocalPDFDate(seconds);
  tm fields{};
  gmtime_r(&seconds, &fields);
  tzset();
  tm probe = fields;
  probe.tm_isdst = -1;  // let the zone rules decide whether daylight time applies
  mktime(&probe);       // on failure tm_gmtoff keeps gmtime's 0
  return FormatPDFDate(fields, probe.tm_gmtoff);
}

}  // namespace zenta
