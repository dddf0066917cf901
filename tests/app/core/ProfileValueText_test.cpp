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

// A font colour as a window stores it: plain, or a system colour by value (either flag) or name.
TEST(ProfileValueText, ReadsFontColoursSystemColoursIncluded) {
  const struct {
    const char* text;
    std::optional<int> color;  // 0x00BBGGRR
  } cases[] = {
      {"16711935", 0xFF00FF},
      {"0", 0},
      {"-16777208", 0x000000},    // window text, as newer libraries store it
      {"-16777201", 0xF0F0F0},    // button face
      {"-2147483643", 0xFFFFFF},  // window, as older libraries store it
      {"clHighlight", 0xD77800},  // blue 215, green 120, red 0
      {" CLBTNFACE ", 0xF0F0F0},
      {"-1", std::nullopt},
      {"16777216", std::nullopt},
      {"-16777000", std::nullopt},  // a system index the table does not hold
      {"536870912", std::nullopt},  // "default"
      {"clNoSuchColour", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadProfileColor(c.text), c.color) << c.text;
}

}  // namespace
}  // namespace folivane
