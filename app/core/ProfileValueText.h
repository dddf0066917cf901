#pragma once
// The text forms of profile values. Numbers never follow the user's locale: they go through
// std::to_chars and std::from_chars.
#include <optional>
#include <string>
#include <string_view>

namespace folivane {

// "true" or "false".
std::string ProfileBoolText(bool Value);
// Decimal.
std::string ProfileIntText(long long Value);
// At most six significant digits, "." as the decimal point, no trailing zeros and no zero before
// the point: 100 gives "100", 0.5 ".5", -0.25 "-.25", 0 "0". Beyond six integer digits or below
// 0.0001 an exponent follows "E": "1.5E+20", "1E-07".
std::string ProfileFloatText(double Value);

// "true" or "false" in any case, or an integer (0 false, others true); nothing else.
std::optional<bool> ReadProfileBool(std::string_view Text);
// A decimal integer with an optional sign, blanks around it allowed; nothing else, and nothing
// beyond the range of int.
std::optional<int> ReadProfileInt(std::string_view Text);
// A decimal number with "." or "," as the decimal point and an optional exponent, blanks around
// it allowed; nothing else (infinities and NaN neither).
std::optional<double> ReadProfileFloat(std::string_view Text);
// A font colour as 0x00BBGGRR: a value 0..0xFFFFFF, or a system colour stored by its value or by
// its name ("clWindowText"), resolved through the colour table; nothing else.
std::optional<int> ReadProfileColor(std::string_view Text);

}  // namespace folivane
