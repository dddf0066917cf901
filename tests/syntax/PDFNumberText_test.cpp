/*
 * Pins the number text helpers to exact strings. The rows cover rounding to a given count of
 * decimals with trailing zeros dropped, and plain digits rather than exponents for any finite
 * size. They also cover 0 for NaN and infinities, zero-padded fixed-width fields, token checks,
 * reading without a locale, and a relative comparison of doubles.
 */
#include "engine/syntax/PDFNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zenta {
namespace {

TEST(FormatPDFNumberTest, RoundsTrimsAndSigns) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {612, 4, "612"},
      {0.5, 4, "0.5"},
      {0.05, 4, "0.05"},
      {12.34567, 4, "12.3457"},
      {-0.05, 4, "-0.05"},
      {0.00004, 4, "0"},
      {-0.00004, 4, "0"},
      {1.23456, 4, "1.2346"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {-2.5, 0, "-2"},
      {-0.4, 0, "0"},
      {-3.14159, 2, "-3.14"},
      {100, 4, "100"},
      {0.1, 1, "0.1"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {-0.0, 4, "0"},
      {10.1, 8, "10.1"},
      {0.00000001, 8, "0.00000001"},
      {123456789012.0, 4, "123456789012"},
      // Decimals beyond what a float factor holds exactly still give the plain value.
      {1.0, 12, "1"},
      {1.5, 60, "1.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPDFNumber(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

// 1e20 and 9.3e18 lie above the signed 64-bit maximum of about 9.22e18, yet still come out as
// whole digits; the largest double has 309 integer digits.
TEST(FormatPDFNumberTest, NonFiniteAndHugeValuesStayPlainText) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatPDFNumber(std::nan(""), 4), "0");
  EXPECT_EQ(FormatPDFNumber(inf, 4), "0");
  EXPECT_EQ(FormatPDFNumber(-inf, 0), "0");
  // Beyond the 64-bit range: the exact integer text, never an exponent.
  EXPECT_EQ(FormatPDFNumber(1e20, 4), "100000000000000000000");
  EXPECT_EQ(FormatPDFNumber(-1e20, 0), "-100000000000000000000");
  EXPECT_EQ(FormatPDFNumber(9.3e18, 0), "9300000000000000000");
  const std::string largest = FormatPDFNumber(std::numeric_limits<double>::max(), 4);
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.find_first_not_of("0123456789"), std::string::npos);
}

TEST(FormatPDFNumberTest, AppendFormKeepsExistingText) {
  std::string out = "[ ";
  AppendPDFNumber(out, -1.25, 4);
  EXPECT_EQ(out, "[ -1.25");
  EXPECT_EQ(FloatToPDFNumber(2.675, 2), FormatPDFNumber(2.675, 2));
}

// The width counts the sign, and the zeros go between the sign and the digits: -12.5 at width 7
// gives -0012.5. Text already wider than the width is left whole.
TEST(FormatPDFNumberPaddedTest, PadsDigitsAfterTheSign) {
  EXPECT_EQ(FormatPDFNumberPadded(12.5, 7, 4), "00012.5");
  EXPECT_EQ(FormatPDFNumberPadded(-12.5, 7, 4), "-0012.5");
  EXPECT_EQ(FormatPDFNumberPadded(123456, 3, 0), "123456");
  EXPECT_EQ(FormatPDFNumberPadded(std::nan(""), 3, 2), "000");
}

// Cross-reference entries use 10-digit offsets and 5-digit generations. Longer numbers are not
// cut, and a negative one gives only zeros.
TEST(IntToStrPadATest, CrossReferenceFields) {
  EXPECT_EQ(IntToStrPadA(0, 10), "0000000000");
  EXPECT_EQ(IntToStrPadA(9999999999LL, 10), "9999999999");
  EXPECT_EQ(IntToStrPadA(12345678901LL, 10), "12345678901");
  EXPECT_EQ(IntToStrPadA(65535, 5), "65535");
  EXPECT_EQ(IntToStrPadA(7, 5), "00007");
  EXPECT_EQ(IntToStrPadA(-3, 4), "0000");
}

// Accepted tokens are digits with at most one point, an optional leading minus and surrounding
// blanks, even when no digit is present. A plus sign, an exponent, a second point or a minus after
// the start is rejected.
TEST(IsNumericATest, Table) {
  struct Case {
    const char* text;
    bool numeric;
  };
  const Case cases[] = {
      {"", true},       {"12", true},   {" -1.5 ", true}, {".5", true},   {"-", true},
      {"1.2.3", false}, {"1-2", false}, {"+5", false},    {"1e5", false}, {"--1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumericA(c.text), c.numeric) << '"' << c.text << '"';
}

// Text that is not a plain decimal token reads as 0, exponent forms included. An integer part too
// large for 64 bits saturates to 9223372036854775807 with the matching sign, even when a fraction
// follows.
TEST(StrToFloatATest, ReadsTokensWithoutLocaleAndSaturates) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"123456789", 123456789.0},
      {"-.5", -0.5},
      {"5.", 5.0},
      {".25", 0.25},
      {"0.00048828125", 0.00048828125},
      {"0.0000000001", 1e-10},
      {"-12.75", -12.75},
      {"abc", 0.0},
      {"1e5", 0.0},
      {"", 0.0},
      {"-", 0.0},
      {"99999999999999999999999", 9223372036854775807.0},
      {"-99999999999999999999999", -9223372036854775807.0},
      {"99999999999999999999999.5", 9223372036854775807.0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToFloatA(c.text), c.value) << '"' << c.text << '"';
  // A fraction of any length is read without overflow.
  EXPECT_DOUBLE_EQ(StrToFloatA("1." + std::string(5000, '5')), 1.5555555555555556);
}

// Two values count as the same when their difference is small relative to their size, with a bound
// between 1e-13 and 1e-9, and that bound is applied absolutely near zero. NaN never matches, while
// equal infinities do.
TEST(SameDoubleTest, RelativeTolerance) {
  EXPECT_TRUE(SameDouble(1.0, 1.0 + 1e-13));
  EXPECT_FALSE(SameDouble(1.0, 1.0 + 1e-9));
  EXPECT_TRUE(SameDouble(1e6, 1e6 + 1e-7));
  EXPECT_TRUE(SameDouble(0.0, 1e-13));
  EXPECT_FALSE(SameDouble(0.0, 1e-9));
  EXPECT_FALSE(SameDouble(std::nan(""), std::nan("")));
  EXPECT_TRUE(SameDouble(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace zenta
