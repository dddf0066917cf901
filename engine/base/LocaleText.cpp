/*
 * Formats and parses numbers and dates by the current C locale, which is read at every call:
 * separators come from localeconv, and names and the date and time field separators from
 * nl_langinfo. to_chars does all the rounding. FloatToStrA lays out 15 significant digits;
 * FormatFloatA parses one ";"-separated section of a picture format into a TNumberLayout and fills
 * it through LaidOut; FormatDateTimeA writes calendar fields one run of equal letters at a time.
 */
#include "engine/base/LocaleText.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

// The number of significant digits FloatToStrA keeps, and also the exponent from which it switches
// to "E" notation.
constexpr int kGeneralDigits = 15;

// ---- The locale's separators and names ----

std::string DecimalSeparator() {
  // Falls back to "." so that the decimal separator is never empty.
  const std::lconv* conv = std::localeconv();
  return conv != nullptr && conv->decimal_point != nullptr && *conv->decimal_point != 0 ? conv->decimal_point
                                                                                        : ".";
}

std::string ThousandsSeparator() {
  const std::lconv* conv = std::localeconv();
  // This separator may be empty, as in the C locale, and an empty one leaves Grouped's digits
  // ungrouped.
  return conv != nullptr && conv->thousands_sep != nullptr ? conv->thousands_sep : "";
}

std::string LangInfo(nl_item Item) {
  const char* text = nl_langinfo(Item);
  return text != nullptr ? text : "";
}

// The separator a strftime format puts between its fields: the first character outside a
// directive that is no letter, digit or space; the composite directives count as what they hold.
std::string FieldSeparator(const std::string& StrftimeFormat, std::string_view Fallback) {
  for (size_t i = 0; i < StrftimeFormat.size(); ++i) {
    const char c = StrftimeFormat[i];
    // A directive and the flag or modifier characters after its "%" are skipped. %D, %F, %T and %R
    // give their fixed separator at once, and other directives are passed over. "%d.%m.%Y" gives
    // "." and "%D" gives "/".
    if (c == '%') {
      ++i;
      while (i < StrftimeFormat.size() &&
             std::string_view("EO-_0^#").find(StrftimeFormat[i]) != std::string_view::npos)
        ++i;
      if (i >= StrftimeFormat.size()) break;
      switch (StrftimeFormat[i]) {
        case 'D':
          return "/";
        case 'F':
          return "-";
        case 'T':
        case 'R':
          return ":";
        default:
          continue;
      }
    }
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are skipped, so a multibyte character never becomes a separator.
    if (u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ')
      continue;
    return std::string(1, c);
  }
  return std::string(Fallback);
}

// ---- Digits ----

std::string Decimal(int64_t Value, size_t MinDigits = 1) {
  std::array<char, 24> buffer{};
  const auto magnitude =
      Value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude).ptr;
  std::string digits(buffer.data(), end);
  // Padding goes after the sign: Decimal(-5, 3) gives "-005".
  if (digits.size() < MinDigits) digits.insert(0, MinDigits - digits.size(), '0');
  return Value < 0 ? "-" + digits : digits;
}

// |Value| (finite, not zero) rounded to Significant digits: the digits without the point, and the
// power of ten of the first one.
struct TScientific {
  std::string Digits;
  int Exponent = 0;
};

// to_chars with Significant - 1 decimals does the rounding: 1234.56 at 4 digits gives "1.235e+03",
// which becomes Digits "1235" and Exponent 3.
TScientific ScientificDigits(double Magnitude, int Significant) {
  // Room for every digit asked for, the point and the exponent.
  std::string buffer(static_cast<size_t>(std::max(Significant, 1)) + 16, '\0');
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), Magnitude,
                                 std::chars_format::scientific, std::max(Significant - 1, 0))
                       .ptr;
  const std::string_view text(buffer.data(), static_cast<size_t>(end - buffer.data()));
  const size_t e = text.find('e');
  TScientific result;
  for (char c : text.substr(0, e))
    if (c != '.') result.Digits += c;
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), result.Exponent);
  return result;
}

// |Value| (finite) rounded to Decimals places: the integer digits ("" for zero) and the fraction.
void FixedDigits(double Magnitude, int Decimals, std::string& Integer, std::string& Fraction) {
  std::string text(std::numeric_limits<double>::max_exponent10 + 40 + static_cast<size_t>(Decimals), '\0');
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), Magnitude, std::chars_format::fixed, Decimals)
          .ptr;
  text.resize(static_cast<size_t>(end - text.data()));
  const size_t point = text.find('.');
  Integer = text.substr(0, point);
  Fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // 0.25 at two decimals gives Integer "" and Fraction "25"; LaidOut adds back the zeros that
  // IntegerZeros asks for.
  Integer.erase(0, std::min(Integer.find_first_not_of('0'), Integer.size()));
}

std::string Grouped(const std::string& Digits, const std::string& Separator) {
  if (Separator.empty() || Digits.size() <= 3) return Digits;
  std::string out;
  for (size_t i = 0; i < Digits.size(); ++i) {
    // A separator goes before each digit that starts a group of three counted from the right:
    // "1234567" gives "1,234,567".
    if (i > 0 && (Digits.size() - i) % 3 == 0) out += Separator;
    out += Digits[i];
  }
  return out;
}

// ---- FormatFloatA sections ----

// Splits Format at the ";" outside quoted text.
std::vector<std::string_view> Sections(std::string_view Format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < Format.size(); ++i) {
    const char c = Format[i];
    // A ";" inside quotes does not split, and an unclosed quote keeps every later ";" from
    // splitting.
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(Format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(Format.substr(start));
  return sections;
}

// What one section asks for, and its text around the number.
struct TNumberLayout {
  // Set by the first placeholder, or by a point that belongs to the number; literal text before it
  // goes to Before and text after it to After.
  bool HasDigits = false;
  int IntegerZeros = 0;  // placeholders from the first "0" before the point to the point
  int IntegerPlaces = 0;
  int MinDecimals = 0;  // "0"s after the point
  int MaxDecimals = 0;  // placeholders after the point
  bool Thousands = false;
  bool Scientific = false;
  bool ExponentSignAlways = false;
  int ExponentDigits = 0;
  std::string Before;
  std::string After;
};

TNumberLayout ParseSection(std::string_view Section) {
  TNumberLayout layout;
  bool point = false;
  bool zeroSeen = false;
  for (size_t i = 0; i < Section.size(); ++i) {
    const char c = Section[i];
    std::string& text = layout.HasDigits ? layout.After : layout.Before;
    if (c == '\'' || c == '"') {
      const size_t close = Section.find(c, i + 1);
      const size_t stop = close == std::string_view::npos ? Section.size() : close;
      text += Section.substr(i + 1, stop - i - 1);
      // i stops on the closing quote so that the loop's ++i passes it; an unclosed quote takes the
      // rest of the section as text.
      i = stop;
    } else if ((c == '0' || c == '#') && !layout.Scientific) {
      layout.HasDigits = true;
      if (point) {
        ++layout.MaxDecimals;
        // MinDecimals becomes the position of the last "0" after the point, so "0.#0" keeps two
        // decimals.
        if (c == '0') layout.MinDecimals = layout.MaxDecimals;
      } else {
        ++layout.IntegerPlaces;
        // From the first "0" on, each placeholder before the point counts, so "#0#" gives
        // IntegerZeros 2.
        zeroSeen = zeroSeen || c == '0';
        if (zeroSeen) ++layout.IntegerZeros;
      }
    } else if (c == '.' && !point && !layout.Scientific &&
               (layout.HasDigits ||
                (i + 1 < Section.size() && (Section[i + 1] == '0' || Section[i + 1] == '#')))) {
      // A "." is the point only after a placeholder or right before one, so in "Total. 0" it stays
      // literal text.
      point = true;
      layout.HasDigits = true;
    } else if (c == ',' && !point && !layout.Scientific && layout.HasDigits) {
      layout.Thousands = true;
    } else if ((c == 'E' || c == 'e') && layout.HasDigits && !layout.Scientific && i + 1 < Section.size() &&
               (Section[i + 1] == '+' || Section[i + 1] == '-')) {
      // An "E" starts the exponent only when a sign follows it; "E+" always prints the exponent's
      // sign, while "E-" prints only a minus.
      layout.Scientific = true;
      layout.ExponentSignAlways = Section[i + 1] == '+';
      i += 1;
      while (i + 1 < Section.size() && Section[i + 1] == '0') {
        ++layout.ExponentDigits;
        ++i;
      }
    } else {
      text += c;
    }
  }
  return layout;
}

// Builds the digits, decimal separator and exponent for a non-negative magnitude; FormatFloatA
// adds the sign and the literal text.
std::string LaidOut(const TNumberLayout& Layout, double Magnitude) {
  const std::string decimal = DecimalSeparator();
  std::string integer;
  std::string fraction;
  std::string exponent;
  if (Layout.Scientific) {
    // The mantissa gets max(IntegerZeros, 1) integer digits, and the exponent drops by the extra
    // ones: 12345 with "00.0E+00" rounds to "123" with exponent 4, giving power 3 and "12.3E+03".
    const int integerDigits = std::max(Layout.IntegerZeros, 1);
    int power = 0;
    std::string digits(static_cast<size_t>(integerDigits + Layout.MaxDecimals), '0');
    if (Magnitude != 0) {
      const TScientific rounded = ScientificDigits(Magnitude, integerDigits + Layout.MaxDecimals);
      digits = rounded.Digits;
      power = rounded.Exponent - (integerDigits - 1);
    }
    integer = digits.substr(0, static_cast<size_t>(integerDigits));
    fraction = digits.substr(static_cast<size_t>(integerDigits));
    exponent = "E";
    if (power < 0)
      exponent += '-';
    else if (Layout.ExponentSignAlways)
      exponent += '+';
    exponent += Decimal(std::abs(power), static_cast<size_t>(std::max(Layout.ExponentDigits, 1)));
  } else {
    FixedDigits(Magnitude, Layout.MaxDecimals, integer, fraction);
    // Only IntegerZeros pads the integer part, so with no "0" before the point, 0.5 with "#.##"
    // gives ".5" (separator ".").
    if (integer.size() < static_cast<size_t>(Layout.IntegerZeros))
      integer.insert(0, static_cast<size_t>(Layout.IntegerZeros) - integer.size(), '0');
    if (Layout.Thousands) integer = Grouped(integer, ThousandsSeparator());
  }
  // Trailing zeros are cut down to MinDecimals, and when none are left the separator is dropped
  // too.
  while (fraction.size() > static_cast<size_t>(Layout.MinDecimals) && fraction.back() == '0')
    fraction.pop_back();
  return integer + (fraction.empty() ? "" : decimal + fraction) + exponent;
}

// ---- FormatDateTimeA ----

struct TDateFields {
  int64_t Year = 0;
  unsigned Month = 1, Day = 1, Weekday = 0;  // Weekday 0 is Sunday
  int64_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Splits the time into calendar fields with no time-zone conversion. Flooring to days, rather than
// truncating, keeps the time of day between 0 and 24 hours for instants before 1970.
TDateFields FieldsOf(std::chrono::system_clock::time_point Value) {
  using namespace std::chrono;
  const auto ms = time_point_cast<milliseconds>(Value);
  const auto day = floor<days>(ms);
  const year_month_day date(day);
  const hh_mm_ss time(ms - day);
  TDateFields fields;
  fields.Year = static_cast<int>(date.year());
  fields.Month = static_cast<unsigned>(date.month());
  fields.Day = static_cast<unsigned>(date.day());
  fields.Weekday = weekday(day).c_encoding();
  fields.Hour = time.hours().count();
  fields.Minute = time.minutes().count();
  fields.Second = time.seconds().count();
  fields.Millisecond = time.subseconds().count();
  return fields;
}

size_t RunLength(std::string_view Format, size_t At) {
  const char c = static_cast<char>(Format[At] | 0x20);
  size_t end = At;
  while (end < Format.size() && static_cast<char>(Format[end] | 0x20) == c) ++end;
  return end - At;
}

}  // namespace

std::string FloatToStrA(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";
  const std::string decimal = DecimalSeparator();
  TScientific rounded = ScientificDigits(std::fabs(Value), kGeneralDigits);
  std::string& digits = rounded.Digits;
  // Trailing zeros of the rounded digits are cut, keeping at least one: 0.1 gives "1" with
  // exponent -1.
  digits.erase(std::max<size_t>(digits.find_last_not_of('0') + 1, 1));
  const int e = rounded.Exponent;
  std::string text;
  // Exponents from -5 to 14 are written without "E": 123.5 gives "123.5" and 0.0001 gives
  // "0.0001", but 1e15 gives "1E15" and 0.000001 gives "1E-6".
  if (e < kGeneralDigits && e >= -5) {
    if (e >= 0) {
      const auto integerDigits = static_cast<size_t>(e) + 1;
      if (digits.size() < integerDigits) digits.append(integerDigits - digits.size(), '0');
      text = digits.substr(0, integerDigits);
      if (digits.size() > integerDigits) text += decimal + digits.substr(integerDigits);
    } else {
      text = "0" + decimal + std::string(static_cast<size_t>(-e - 1), '0') + digits;
    }
  } else {
    text = digits.substr(0, 1);
    if (digits.size() > 1) text += decimal + digits.substr(1);
    text += "E" + Decimal(e);
  }
  return Value < 0 ? "-" + text : text;
}

std::string FormatFloatA(std::string_view Format, double Value) {
  if (Format.empty() || !std::isfinite(Value)) return FloatToStrA(Value);
  const std::vector<std::string_view> sections = Sections(Format);
  std::string_view section = sections[0];
  bool minus = Value < 0;
  // A negative value takes a non-empty second section, which writes its own sign, so no minus is
  // added. Zero takes a non-empty third section, and every other case the first.
  if (Value < 0 && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    minus = false;
  } else if (Value == 0 && sections.size() > 2 && !sections[2].empty()) {
    section = sections[2];
  }
  const TNumberLayout layout = ParseSection(section);
  if (!layout.HasDigits) return layout.Before + layout.After;
  const std::string number = LaidOut(layout, std::fabs(Value));
  // A value that rounds to zero carries no minus sign.
  const bool allZero = number.substr(0, number.find('E')).find_first_of("123456789") == std::string::npos;
  return layout.Before + (minus && !allZero ? "-" : "") + number + layout.After;
}

double StrToFloatLocaleA(std::string_view S) {
  const auto fail = [S]() -> double {
    throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
  };
  std::string_view text = S;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::string decimal = DecimalSeparator();
  // The locale's separator becomes ".", and any "." of the text something from_chars refuses.
  std::string plain;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  for (size_t i = 0; i < text.size();) {
    // The locale's separator is matched first, so where it is ",", "1,5" gives 1.5 and "1.5" fails
    // on the disallowed ".".
    if (text.substr(i).starts_with(decimal)) {
      plain += '.';
      i += decimal.size();
      continue;
    }
    const char c = text[i++];
    // Only digits, exponent letters and signs pass, so "inf", "nan", spaces and hexadecimal text
    // all fail.
    const bool allowed = (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!allowed) return fail();
    plain += c;
  }
  // A second leading sign is refused here because from_chars would accept the "-" itself, and
  // "--5" would then give 5.
  if (plain.empty() || plain.front() == '+' || plain.front() == '-') return fail();
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return fail();
  return negative ? -value : value;
}

std::string FormatDateTimeA(std::string_view Format, std::chrono::system_clock::time_point Value) {
  const TDateFields f = FieldsOf(Value);
  // An empty format uses strftime "%x %X". The year is held to -9999..9999 to fit tm_year, and
  // text too long for the buffer gives "", since strftime then returns 0.
  if (Format.empty()) {
    std::tm fields{};
    fields.tm_year = static_cast<int>(std::clamp<int64_t>(f.Year, -9999, 9999) - 1900);
    fields.tm_mon = static_cast<int>(f.Month) - 1;
    fields.tm_mday = static_cast<int>(f.Day);
    fields.tm_wday = static_cast<int>(f.Weekday);
    fields.tm_hour = static_cast<int>(f.Hour);
    fields.tm_min = static_cast<int>(f.Minute);
    fields.tm_sec = static_cast<int>(f.Second);
    std::array<char, 256> buffer{};
    const size_t length = std::strftime(buffer.data(), buffer.size(), "%x %X", &fields);
    return std::string(buffer.data(), length);
  }
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    const char lower = static_cast<char>(c | 0x20);
    if (c == '\'' || c == '"') {
      const size_t close = Format.find(c, i + 1);
      const size_t stop = close == std::string_view::npos ? Format.size() : close;
      out += Format.substr(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    // Each "/" or ":" becomes the separator of the locale's own date or time format, such as "."
    // for a D_FMT of "%d.%m.%Y".
    if (c == '/') {
      out += FieldSeparator(LangInfo(D_FMT), "/");
      ++i;
      continue;
    }
    if (c == ':') {
      out += FieldSeparator(LangInfo(T_FMT), ":");
      ++i;
      continue;
    }
    if (std::string_view("ymdhnsz").find(lower) == std::string_view::npos) {
      out += c;
      ++i;
      continue;
    }
    const size_t run = RunLength(Format, i);
    i += run;
    switch (lower) {
      case 'y':
        // One or two "y" give the last two digits, kept non-negative before year 0 (-5 gives
        // "95"); three or more give at least four digits.
        out += run <= 2 ? Decimal(((f.Year % 100) + 100) % 100, 2) : Decimal(f.Year, 4);
        break;
      case 'm':
        // One or two "m" right after an hour run mean minutes, otherwise the month number; three
        // "m" give the abbreviated month name and four or more the full one.
        if (afterHour && run <= 2)
          out += Decimal(f.Minute, run);
        else if (run <= 2)
          out += Decimal(f.Month, run);
        else
          out += LangInfo(static_cast<nl_item>((run == 3 ? ABMON_1 : MON_1) + static_cast<int>(f.Month) - 1));
        break;
      case 'd':
        // Three "d" give the abbreviated weekday name and four or more the full one, counted from
        // Sunday as ABDAY_1 and DAY_1 are.
        if (run <= 2)
          out += Decimal(f.Day, run);
        else
          out += LangInfo(static_cast<nl_item>((run == 3 ? ABDAY_1 : DAY_1) + static_cast<int>(f.Weekday)));
        break;
      case 'h':
        out += Decimal(f.Hour, std::min<size_t>(run, 2));
        break;
      case 'n':
        out += Decimal(f.Minute, std::min<size_t>(run, 2));
        break;
      case 's':
        out += Decimal(f.Second, std::min<size_t>(run, 2));
        break;
      case 'z':
        // One or two "z" print the milliseconds unpadded, and three or more pad them to three
        // digits: 7 ms gives "7" or "007".
        out += Decimal(f.Millisecond, run >= 3 ? 3 : 1);
        break;
    }
    // Literal text and separators continue before reaching this line, so in "hh:mm" the "mm" still
    // follows the hour run and means minutes.
    afterHour = lower == 'h';
  }
  return out;
}

}  // namespace zenta
