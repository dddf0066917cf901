// Numbers and dates for people: the same digits in every locale, with the separators and names
// of the C library's current one. Each table runs in "C" and, when it is installed, in German
// (decimal comma, thousands dot, German names).
#include "engine/base/LocaleText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

// Switches the whole C locale for one scope and puts the previous one back.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

constexpr const char* kGerman = "de_DE.UTF-8";

// Text written with "." and "," as in "C", as the German locale writes it.
std::string InGerman(std::string text) {
  for (char& c : text) c = c == '.' ? ',' : c == ',' ? '.' : c;
  return text;
}

std::chrono::system_clock::time_point At(int y, unsigned m, unsigned d, int hh, int mm, int ss, int ms) {
  using namespace std::chrono;
  return sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss) + milliseconds(ms);
}

TEST(LocaleTextTest, FloatToStrWritesFifteenDigitsWithTheLocalesSeparator) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {100, "100"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1234567890123456, "1.23456789012346E15"},
      {1e15, "1E15"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
      {-1e20, "-1E20"},
      {1e-300, "1E-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const bool german : {false, true}) {
    ScopedLocale locale(german ? kGerman : "C");
    if (!locale.Active()) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(FloatToStrA(c.value), german ? InGerman(c.text) : c.text) << c.text;
    }
  }
}

TEST(LocaleTextTest, FormatFloatLaysOutDigitsByTheFormat) {
  const struct {
    const char* format;
    double value;
    const char* text;  // as "C" writes it, but with "," for the thousands (none in "C")
    const char* c;
  } cases[] = {
      {"0.00", 1234.5, "1234.50", "1234.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89", "1234567.89"},
      {"#,##0", 999, "999", "999"},
      {"000", 7, "007", "007"},
      {"0", 2.6, "3", "3"},
      {"#.##", 0.5, ".5", ".5"},
      {"0.0#", 2, "2.0", "2.0"},
      {"0.000", -0.0004, "0.000", "0.000"},  // rounds to zero: no minus sign
      {"0.0;(0.0)", -3.26, "(3.3)", "(3.3)"},
      {"0.0;(0.0)", 3.26, "3.3", "3.3"},
      {"0.0;-0.0;'zero'", 0, "zero", "zero"},
      {"'#'0", 5, "#5", "#5"},
      {"0 \"pt\"", 12, "12 pt", "12 pt"},
      {"0.00E+00", 1234.5, "1.23E+03", "1.23E+03"},
      {"0.0E-0", 0.00012, "1.2E-4", "1.2E-4"},
      {"00.0E+0", 1234.5, "12.3E+2", "12.3E+2"},
      {"0.0E+00", 0, "0.0E+00", "0.0E+00"},
      {"no digits", 5, "no digits", "no digits"},
      {"", 1.5, "1.5", "1.5"},
  };
  for (const bool german : {false, true}) {
    ScopedLocale locale(german ? kGerman : "C");
    if (!locale.Active()) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(FormatFloatA(c.format, c.value), german ? InGerman(c.text) : c.c)
          << c.format << " " << c.value;
    }
  }
  // Far more places than a double has digits.
  ScopedLocale locale("C");
  EXPECT_EQ(FormatFloatA("0." + std::string(200, '#') + "E+0", 1.5), "1.5E+0");
  EXPECT_EQ(FormatFloatA("0." + std::string(200, '#'), 1.5), "1.5");
}

TEST(LocaleTextTest, StrToFloatReadsTheLocalesSeparatorAndRefusesTheRest) {
  const struct {
    const char* text;  // as "C" writes it
    std::optional<double> value;
  } cases[] = {
      {"1.5", 1.5},
      {"  -2.25 ", -2.25},
      {"+3", 3},
      {"1E3", 1000},
      {"1.5e-2", 0.015},
      {".5", 0.5},
      {"007", 7},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"abc", std::nullopt},
      {"1.5.2", std::nullopt},
      {"1 5", std::nullopt},
      {"--1", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const bool german : {false, true}) {
    ScopedLocale locale(german ? kGerman : "C");
    if (!locale.Active()) continue;
    for (const auto& c : cases) {
      const std::string text = german ? InGerman(c.text) : c.text;
      if (c.value) {
        EXPECT_EQ(StrToFloatLocaleA(text), *c.value) << text;
      } else {
        EXPECT_THROW(StrToFloatLocaleA(text), EConvertError) << text;
      }
    }
    // The other locale's separator is no separator here.
    EXPECT_THROW(StrToFloatLocaleA(german ? "1.5" : "1,5"), EConvertError);
  }
}

TEST(LocaleTextTest, FormatDateTimeWritesFieldsWithTheLocalesSeparatorsAndNames) {
  const auto value = At(2024, 3, 5, 7, 8, 9, 45);  // a Tuesday
  const struct {
    const char* format;
    const char* c;
    const char* german;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 07:08:09.045", "2024-03-05 07:08:09.045"},
      {"d/m/yy", "5/3/24", "5.3.24"},
      {"dd/mm/yyyy", "05/03/2024", "05.03.2024"},
      {"h:m", "7:8", "7:8"},  // m after an hour is the minute
      {"hh:mm", "07:08", "07:08"},
      {"m", "3", "3"},
      {"dddd d mmmm", "Tuesday 5 March", "Dienstag 5 M\xC3\xA4rz"},
      {"ddd mmm", "Tue Mar", "Di M\xC3\xA4r"},
      {"YYYY", "2024", "2024"},
      {"'yyyy' yyyy", "yyyy 2024", "yyyy 2024"},
      {"hh\"h\"nn", "07h08", "07h08"},
      {"s z", "9 45", "9 45"},
  };
  for (const bool german : {false, true}) {
    ScopedLocale locale(german ? kGerman : "C");
    if (!locale.Active()) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(FormatDateTimeA(c.format, value), german ? c.german : c.c) << c.format;
    }
  }
  ScopedLocale locale("C");
  EXPECT_EQ(FormatDateTimeA("", value), "03/05/24 07:08:09");
}

}  // namespace
}  // namespace zenta
