/*
 * Converts profile values to text and back without the locale. The readers trim blanks, accept
 * only whole tokens and give nothing otherwise. ReadProfileBool falls back to ReadProfileInt, and
 * ReadProfileColor tries an integer before a colour name.
 */
#include "app/core/ProfileValueText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/wrapper/WrapperColors.h"

namespace folivane {
namespace {

// Strips spaces, tabs, CR and LF at both ends; empty or all-blank text gives an empty view.
std::string_view Trimmed(std::string_view Text) {
  const auto first = Text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = Text.find_last_not_of(" \t\r\n");
  return Text.substr(first, last - first + 1);
}

// Only A to Z are folded, so any other byte must match exactly.
bool EqualsIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t k = 0; k < A.size(); ++k) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(A[k]) != lower(B[k])) return false;
  }
  return true;
}

}  // namespace

std::string ProfileBoolText(bool Value) { return Value ? "true" : "false"; }

std::string ProfileIntText(long long Value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return std::string(buffer, result.ptr);
}

std::string ProfileFloatText(double Value) {
  // Infinities and NaN are written as "0".
  if (!std::isfinite(Value)) return "0";
  // Also catches -0.0, so it never comes out as "-0".
  if (Value == 0) return "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  // "0.5" and "-0.5" lose the zero before the point.
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  // to_chars writes a lowercase "e"; profiles store "E", as in 1.5E+20.
  const auto exponent = text.find('e');
  if (exponent != std::string::npos) text[exponent] = 'E';
  return text;
}

std::optional<bool> ReadProfileBool(std::string_view Text) {
  const std::string_view text = Trimmed(Text);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  // Any integer counts, so "2" reads as true and " 0 " as false.
  if (const auto number = ReadProfileInt(text)) return *number != 0;
  return std::nullopt;
}

std::optional<int> ReadProfileInt(std::string_view Text) {
  std::string_view text = Trimmed(Text);
  // One leading "+" is dropped because from_chars accepts only "-".
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, values outside int and trailing characters: "12a" gives nothing.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<double> ReadProfileFloat(std::string_view Text) {
  std::string text(Trimmed(Text));
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  // A comma becomes a point, so "1,5" reads 1.5, while "1,000.5" turns into "1.000.5" and fails
  // below.
  for (char& c : text)
    if (c == ',') c = '.';
  // from_chars takes "inf" and "nan" too; a profile number has a digit or a point first.
  const size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
  if (start >= text.size() || !((text[start] >= '0' && text[start] <= '9') || text[start] == '.'))
    return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed; "1e999" fails as out of range.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> ReadProfileColor(std::string_view Text) {
  if (const auto number = ReadProfileInt(Text)) {
    // 0 to 0xFFFFFF passes through unchanged; any other integer must be a system colour and is
    // converted by ColorToRGB.
    if (*number >= 0 && *number <= 0xFFFFFF) return number;
    const auto color = static_cast<TColorValue>(*number);
    if (!IsSystemColor(color)) return std::nullopt;
    return static_cast<int>(ColorToRGB(color));
  }
  // Text that is no integer is looked up as a system colour name.
  if (const auto named = SystemColorByName(Trimmed(Text))) return static_cast<int>(ColorToRGB(*named));
  return std::nullopt;
}

}  // namespace folivane
