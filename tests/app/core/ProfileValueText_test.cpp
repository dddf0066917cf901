// The text forms of profile values, written and read.
#include "app/core/ProfileValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace folivane {
namespace {

TEST(ProfileValueText, FloatsAsProfilesWriteThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {100, "100"},
      {0.5, ".5"},
      {0, "0"},
      {-0.0, "0"},
      {-0.25, "-.25"},
      {25.39, "25.39"},
      {8.27, "8.27"},
      {-45, "-45"},
      {1.0 / 3, ".333333"},
      {123456, "123456"},
      {1234567, "1.23457E+06"},
      {0.0001, ".0001"},
      {0.00001, "1E-05"},
      {1.5e20, "1.5E+20"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProfileFloatText(c.value), c.text) << c.value;
}

TEST(ProfileValueText, NumbersIgnoreTheUserLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  EXPECT_EQ(ProfileFloatText(2.5), "2.5");
  EXPECT_EQ(ReadProfileFloat("2.5"), 2.5);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(ProfileValueText, Reading) {
  EXPECT_EQ(ReadProfileBool("true"), true);
  EXPECT_EQ(ReadProfileBool(" FALSE "), false);
  EXPECT_EQ(ReadProfileBool("TrUe"), true);
  EXPECT_EQ(ReadProfileBool("0"), false);
  EXPECT_EQ(ReadProfileBool("-7"), true);
  EXPECT_EQ(ReadProfileBool("yes"), std::nullopt);
  EXPECT_EQ(ReadProfileBool(""), std::nullopt);

  EXPECT_EQ(ReadProfileInt("12"), 12);
  EXPECT_EQ(ReadProfileInt(" -1 "), -1);
  EXPECT_EQ(ReadProfileInt("+3"), 3);
  EXPECT_EQ(ReadProfileInt("1.5"), std::nullopt);
  EXPECT_EQ(ReadProfileInt("99999999999"), std::nullopt);
  EXPECT_EQ(ReadProfileInt("0x10"), std::nullopt);
  EXPECT_EQ(ReadProfileInt(""), std::nullopt);

  EXPECT_EQ(ReadProfileFloat(".5"), 0.5);
  EXPECT_EQ(ReadProfileFloat("0,5"), 0.5);
  EXPECT_EQ(ReadProfileFloat("-2.5E1"), -25);
  EXPECT_EQ(ReadProfileFloat("100"), 100);
  EXPECT_EQ(ReadProfileFloat("inf"), std::nullopt);
  EXPECT_EQ(ReadProfileFloat("nan"), std::nullopt);
  EXPECT_EQ(ReadProfileFloat("1e999"), std::nullopt);
  EXPECT_EQ(ReadProfileFloat("1,5,5"), std::nullopt);
  EXPECT_EQ(ReadProfileFloat("-"), std::nullopt);
  EXPECT_EQ(ReadProfileFloat("12px"), std::nullopt);
}

}  // namespace
}  // namespace folivane
