// ASCII85 and hexadecimal decoding.
#include <gtest/gtest.h>

#include "engine/filters/ASCII85Codec.h"
#include "engine/filters/HexCodec.h"
#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

TEST(ASCII85DecodeTest, Cases) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"87cURDZ~>", "Hello"},
      {"87cURDZ", ""},  // no end marker
      {"87cURDZ~", ""},
      {" 87c\r\nUR\tDZ ~ >", "Hello"},  // whitespace anywhere, also inside the marker
      {"87cURDZ~>87cURDZ~>", "Hello"},  // the first marker ends the data
      {"z~>", std::string(4, '\0')},
      {"87cURz87cUR~>", "Hell" + std::string(4, '\0') + "Hell"},
      {"s8W-!~>", "\xFF\xFF\xFF\xFF"},
      {"s8W-\"~>", std::string(4, '\0')},  // above 2^32 - 1
      {"uuuu~>", std::string(3, '\0')},    // a final group above 2^32 - 1
      {"87cUR!~>", "Hell"},                // a single leftover character
      {"~>", ""},
      {"87cURDZ\x80\xFF{|~>", "Hello"},            // characters outside the alphabet
      {"!!!!~ ~>", std::string("\0\0\0\x5D", 4)},  // a "~" that does not end the data is the digit 93
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ASCII85Decode(c.input), c.expected);
  }
}

TEST(ASCII85DecodeTest, FinalGroupsOfEveryLength) {
  std::string data;
  for (int length = 0; length <= 13; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(ASCII85Decode(codectest::EncodeASCII85(data)), data);
    data.push_back(static_cast<char>(length % 3 == 0 ? 0xFF : length * 41));
  }
  const std::string zeros(9, '\0');
  EXPECT_EQ(ASCII85Decode(codectest::EncodeASCII85(zeros)), zeros);
}

TEST(DecodeHexStringTest, Cases) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"<48656C6C6F>", "Hello"},
      {"<48 65\n6c 6C\t6f>", "Hello"},
      {"<4>", "\x40"},
      {"<486>", "H\x60"},
      {"<48G1>", std::string("H\0", 2)},  // a pair with a letter beyond F
      {"<>", ""},
      {"48656C", ""},  // not wrapped
      {"<4865", ""},
      {"4865>", ""},
      {"<", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(DecodeHexString(c.input), c.expected);
  }
}

}  // namespace
}  // namespace zenta
