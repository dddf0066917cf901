/*
 * Writes doubles and integers as PDF number text and reads number tokens back. AppendPDFNumber is
 * the core writer, and the Format functions call it. It rounds the value scaled by a power of ten
 * into a 64-bit integer, then puts the decimal point inside those digits. When the scaled value or
 * the decimal count is out of reach, it uses AppendFixed instead. StrToFloatA accepts only text
 * that passes IsNumericA, then reads it as a saturating integer or, when it has a dot, with
 * from_chars.
 */
#include "engine/syntax/PDFNumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zenta {

namespace {

// 2^63: the first double that no longer rounds into a signed 64-bit integer.
constexpr double kTwoPow63 = 9223372036854775808.0;
// Powers of ten up to 10^22 are exact doubles; larger decimal counts take the fixed-text path.
constexpr int kMaxExactDecimals = 22;
// Decimals beyond this add nothing that a double holds.
constexpr int kMaxFixedDecimals = 40;

// Each entry is the previous one times ten, computed at compile time; every product up to 10^22 is
// exact, so entry k is exactly 10^k.
constexpr std::array<double, kMaxExactDecimals + 1> MakePowersOfTen() {
  std::array<double, kMaxExactDecimals + 1> powers{};
  double power = 1.0;
  for (double& entry : powers) {
    entry = power;
    power *= 10.0;
  }
  return powers;
}
constexpr std::array<double, kMaxExactDecimals + 1> kPowersOfTen = MakePowersOfTen();

void AppendInteger(std::string& Out, int64_t Value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
  Out.append(buffer, end);
}

// Drops trailing "0"s after a "." and then a "." left at the end.
void TrimFraction(std::string& Text, size_t From) {
  if (Text.find('.', From) == std::string::npos) return;
  while (Text.size() > From && Text.back() == '0') Text.pop_back();
  if (Text.size() > From && Text.back() == '.') Text.pop_back();
}

// Exact fixed-point text of a value that is out of reach of the 64-bit scaled path.
void AppendFixed(std::string& Out, double Value, int Decimals) {
  // 400 bytes hold the largest finite double in fixed notation (309 integer digits), a '.' and 40
  // decimals. The sign is added only after the digits are known to be nonzero, so a negative value
  // that rounds to zero writes "0".
  char buffer[400];
  const int decimals = std::clamp(Decimals, 0, kMaxFixedDecimals);
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(Value), std::chars_format::fixed, decimals);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  TrimFraction(text, 0);
  if (text.empty() || text == "0") {
    Out += '0';
    return;
  }
  if (std::signbit(Value)) Out += '-';
  Out += text;
}

std::string_view TrimSpaces(std::string_view S) {
  size_t first = 0;
  while (first < S.size() && static_cast<unsigned char>(S[first]) <= ' ') ++first;
  size_t last = S.size();
  while (last > first && static_cast<unsigned char>(S[last - 1]) <= ' ') --last;
  return S.substr(first, last - first);
}

// Decimal digits into a magnitude that stops growing at INT64_MAX.
uint64_t SaturatingDigits(std::string_view Digits) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  for (char c : Digits) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // This is value * 10 + digit > kMax rearranged so the test cannot overflow: at value
    // 922337203685477580 a digit 8 saturates, while 7 gives exactly INT64_MAX.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

void AppendPDFNumber(std::string& Out, double Value, int Decimals) {
  if (!std::isfinite(Value)) {
    Out += '0';
    return;
  }
  // 2.5 rounds half to even to 2 under the default rounding mode; a rounded magnitude of 2^63 or
  // more takes the fixed path.
  if (Decimals <= 0) {
    const double rounded = std::nearbyint(Value);
    if (std::fabs(rounded) < kTwoPow63)
      AppendInteger(Out, static_cast<int64_t>(rounded));
    else
      AppendFixed(Out, rounded, 0);
    return;
  }
  // The magnitude is scaled to a count of its last decimal place, so 612.5 at 1 decimal gives
  // 6125; more than 22 decimals forces the fixed path.
  const double scaled = Decimals <= kMaxExactDecimals
                            ? std::nearbyint(std::fabs(Value) * kPowersOfTen[static_cast<size_t>(Decimals)])
                            : kTwoPow63;
  if (!(scaled < kTwoPow63)) {
    AppendFixed(Out, Value, Decimals);
    return;
  }
  const auto n = static_cast<uint64_t>(scaled);
  // A nonzero value that rounds to zero at this precision, such as -0.001 at 2 decimals, writes
  // "0" with no sign.
  if (n == 0) {
    Out += '0';
    return;
  }
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  const auto count = static_cast<size_t>(end - digits);
  const auto decimals = static_cast<size_t>(Decimals);
  const size_t start = Out.size();
  if (Value < 0) Out += '-';
  // The digits split count - decimals from the left, so 6125 at 1 decimal gives "612.5"; 5 at 2
  // decimals has too few digits and is zero-filled to "0.05".
  if (count <= decimals) {
    Out += "0.";
    Out.append(decimals - count, '0');
    Out.append(digits, count);
  } else {
    Out.append(digits, count - decimals);
    Out += '.';
    Out.append(digits + (count - decimals), decimals);
  }
  // Trimming starts at start, so text already in Out stays untouched; 200 at 2 decimals becomes
  // "2.00" and then "2".
  TrimFraction(Out, start);
}

std::string FormatPDFNumber(double Value, int Decimals) {
  std::string text;
  AppendPDFNumber(text, Value, Decimals);
  return text;
}

std::string FormatPDFNumberPadded(double Value, int Width, int Decimals) {
  std::string digits;
  const bool negative = Value < 0;
  // The magnitude is formatted unsigned so the zeros go between the '-' and the digits; 3.25 at
  // width 6 with 2 decimals gives "003.25".
  AppendPDFNumber(digits, negative ? -Value : Value, Decimals);
  const int width = negative ? Width - 1 : Width;
  std::string text = negative ? "-" : "";
  if (width > 0 && digits.size() < static_cast<size_t>(width))
    text.append(static_cast<size_t>(width) - digits.size(), '0');
  text += digits;
  return text;
}

std::string IntToStrPadA(int64_t Value, int Width) {
  if (Value < 0) return std::string(static_cast<size_t>(std::max(Width, 0)), '0');
  std::string digits;
  AppendInteger(digits, Value);
  if (Width > 0 && digits.size() < static_cast<size_t>(Width))
    digits.insert(0, static_cast<size_t>(Width) - digits.size(), '0');
  return digits;
}

bool IsNumericA(std::string_view S) {
  const std::string_view text = TrimSpaces(S);
  bool seenDot = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.') {
      if (seenDot) return false;
      seenDot = true;
      continue;
    }
    if (c == '-' && i == 0) continue;
    return false;
  }
  return true;
}

double StrToFloatA(std::string_view S) {
  const std::string_view text = TrimSpaces(S);
  if (!IsNumericA(text)) return 0.0;
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view body = negative ? text.substr(1) : text;
  const size_t dot = body.find('.');
  const std::string_view integerPart = body.substr(0, dot);
  constexpr double kSaturated = static_cast<double>(std::numeric_limits<int64_t>::max());
  double magnitude = 0.0;
  const uint64_t whole = SaturatingDigits(integerPart);
  if (dot == std::string_view::npos || whole == static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    magnitude = static_cast<double>(whole);
  } else {
    // Integer and fraction read together, so the value is the nearest double to the full text.
    std::string digits(integerPart.empty() ? "0" : integerPart);
    // An empty integer part becomes "0" and an empty fraction adds no '.', so ".5" reads 0.5 and
    // "5." reads 5.
    const std::string_view fraction = body.substr(dot + 1);
    if (!fraction.empty()) {
      digits += '.';
      digits += fraction;
    }
    auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, std::chars_format::fixed);
    if (ec != std::errc()) magnitude = 0.0;
    magnitude = std::min(magnitude, kSaturated);
  }
  return negative ? -magnitude : magnitude;
}

bool SameDouble(double A, double B) {
  if (A == B) return true;
  constexpr double kResolution = 1e-12;
  // For A = 1e6 and B = 1e6 + 5e-7, epsilon is 1e-6, so the two compare equal.
  const double epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * kResolution, kResolution);
  return std::fabs(A - B) <= epsilon;
}

}  // namespace zenta
