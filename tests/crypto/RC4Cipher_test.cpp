#include "engine/crypto/RC4Cipher.h"

#include <gtest/gtest.h>

#include "tests/crypto/CryptoTestSupport.h"

namespace zenta {
namespace {

using cryptotest::Hex;
using cryptotest::Unhex;

TEST(RC4CipherTest, RFC6229Keystream) {
  struct Case {
    std::string key;
    size_t offset;
    std::string keystream;
  };
  const Case cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
      {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " at " + std::to_string(c.offset));
    // The keystream is what encrypting zero bytes yields.
    const std::string stream = RC4Crypt(Unhex(c.key), std::string(c.offset + 16, '\0'));
    ASSERT_EQ(stream.size(), c.offset + 16);
    EXPECT_EQ(Hex(stream.substr(c.offset)), c.keystream);
  }
}

TEST(RC4CipherTest, RoundTripAndKeyLimits) {
  cryptotest::TestBytes bytes(6229);
  const std::string data = bytes.Next(777);
  const std::string key = bytes.Next(300);

  const std::string once = RC4Crypt(key.substr(0, 7), data);
  EXPECT_NE(once, data);
  EXPECT_EQ(RC4Crypt(key.substr(0, 7), once), data);

  // Only the first 256 key bytes take part in the schedule.
  EXPECT_EQ(RC4Crypt(key, data), RC4Crypt(key.substr(0, 256), data));
  EXPECT_NE(RC4Crypt(key.substr(0, 256), data), RC4Crypt(key.substr(0, 255), data));

  EXPECT_EQ(RC4Crypt(key.substr(0, 16), ""), "");
  // An empty key has no schedule; the data stay as they are.
  EXPECT_EQ(RC4Crypt("", data), data);
}

TEST(RC4CipherTest, MatchesOpensslOnRandomInputs) {
  REQUIRE_TOOL("openssl");
  cryptotest::TestBytes bytes(4004);
  struct Case {
    const char* cipher;
    size_t keySize;
  };
  // openssl's rc4 takes 16-byte keys and rc4-40 5-byte keys, the two PDF key sizes at the ends.
  for (const Case c : {Case{"-rc4", 16}, Case{"-rc4-40", 5}}) {
    for (size_t length : {1u, 17u, 256u, 4099u}) {
      SCOPED_TRACE(std::string(c.cipher) + " over " + std::to_string(length) + " bytes");
      const std::string key = bytes.Next(c.keySize);
      const std::string data = bytes.Next(length);
      const std::string expected =
          cryptotest::OpenSSL({"enc", c.cipher, "-K", Hex(key), "-provider", "legacy", "-provider", "default",
                               "-in", "{in}", "-out", "{out}"},
                              data);
      EXPECT_EQ(Hex(RC4Crypt(key, data)), Hex(expected));
    }
  }
}

}  // namespace
}  // namespace zenta
