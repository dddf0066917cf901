#pragma once
// PDF date texts: "D:" + yyyymmddhhmmss + zone, the zone being "Z" for UTC or +HH'MM' / -HH'MM'
// (for example D:20240131093000+01'00'). The zone is the computer's local zone (TZ, else the
// system setting); the local time and its offset come from one clock reading, so a text made
// next to a daylight-saving change is still consistent.
#include <chrono>
#include <string>

namespace zenta {

// The current local time with its zone.
std::string NowAsPDFDate();

// The PDF date of Value.
// ShiftToLocal true: Value is an instant; the text is its local time with the offset in force
//   at that instant.
// ShiftToLocal false: Value's UTC calendar fields are taken as a local wall-clock time already
//   (how a naive date-time travels in a time point); they are written unchanged with the local
//   offset in force at that wall-clock time.
// Years are held to 0001-9999 so the text keeps its four year digits.
std::string DateTimeToPDFDate(bool ShiftToLocal, std::chrono::system_clock::time_point Value);

}  // namespace zenta
