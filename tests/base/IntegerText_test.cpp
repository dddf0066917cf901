/*
 * Checks the integer text readers and writers against one table, where each text gives the value
 * it should yield at 32 and 64 bits, or none where that width must refuse it. The readers that
 * take a fallback must return it on refusal. The strict 32-bit reader must throw EConvertError in
 * exactly those cases. A second test checks the error's wording, and a third checks that decimal
 * output reads back and that hexadecimal output is upper case and zero-padded.
 */
#include "engine/base/IntegerText.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

TEST(IntegerTextTest, ReadsDecimalAndHexadecimalAndRejectsEverythingElse) {
  struct Case {
    std::string text;
    std::optional<int32_t> as32;
    std::optional<int64_t> as64;
  };
  // "$FFFFFFFF" fits 32 bits as the bit pattern -1 but reads as 4294967295 at 64 bits. A leading
  // space is accepted, but a trailing space or a leading tab is not. The embedded NUL is built
  // with an explicit length so the reader sees two characters and must refuse them.
  const Case cases[] = {
      {"0", 0, 0},
      {"  42", 42, 42},
      {"+7", 7, 7},
      {"-15", -15, -15},
      {"007", 7, 7},
      {"$1F", 31, 31},
      {"0x1f", 31, 31},
      {"-$10", -16, -16},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", INT32_MIN, -2147483648LL},
      {"2147483648", std::nullopt, 2147483648LL},
      {"$FFFFFFFF", -1, 0xFFFFFFFFLL},
      {"$100000000", std::nullopt, 0x100000000LL},
      {"9223372036854775807", std::nullopt, INT64_MAX},
      {"-9223372036854775808", std::nullopt, INT64_MIN},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"123456789012345678901234567890", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"$", std::nullopt, std::nullopt},
      {"12 ", std::nullopt, std::nullopt},
      {"\t12", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"$G", std::nullopt, std::nullopt},
      {std::string("1\0", 2), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // -99 appears as no expected value in the table, so a refusal cannot pass for a real result.
    EXPECT_EQ(StrToIntDefA(c.text, -99), c.as32.value_or(-99));
    EXPECT_EQ(StrToInt64DefA(c.text, -99), c.as64.value_or(-99));
    if (c.as32)
      EXPECT_EQ(StrToIntA(c.text), *c.as32);
    else
      EXPECT_THROW(StrToIntA(c.text), EConvertError);
  }
}

TEST(IntegerTextTest, StrictConversionNamesTheText) {
  try {
    StrToIntA("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

TEST(IntegerTextTest, WritesDecimalAndPaddedUpperCaseHexadecimal) {
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{9999999999}, INT64_MIN, INT64_MAX})
    EXPECT_EQ(StrToInt64DefA(IntToStrA(v), 1), v);
  EXPECT_EQ(IntToStrA(-42), "-42");
  EXPECT_EQ(IntToHexA(255, 4), "00FF");
  // The width is only a minimum: five digits come out when two are asked for.
  EXPECT_EQ(IntToHexA(0xABCDE, 2), "ABCDE");
  EXPECT_EQ(IntToHexA(0, 0), "0");
  // A negative value is written as its full 64-bit two's-complement pattern, so -1 gives sixteen F
  // digits.
  EXPECT_EQ(IntToHexA(-1, 2), "FFFFFFFFFFFFFFFF");
}

}  // namespace
}  // namespace zenta
