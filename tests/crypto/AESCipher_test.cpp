/*
 * Tests the AES-CBC helpers and the TAESCBCCipher class. The raw functions run CBC over whole
 * blocks with a caller's IV and no padding. The string functions seal data as a 16-byte IV
 * followed by padded blocks, and open that layout again. The tests check fixed vectors for all
 * three key sizes, empty results for unusable keys, IVs or lengths, the padding layout and its
 * check on decryption, fresh IVs, reuse of one cipher for many strings, and agreement with the
 * openssl command line in both directions.
 */
#include "engine/crypto/AESCipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "tests/crypto/CryptoTestSupport.h"

namespace zenta {
namespace {

using cryptotest::Hex;
using cryptotest::Unhex;

// Sixteen bytes, 00 through 0f: the IV of the fixed vectors and the valid-length IV in the failure
// cases.
const std::string kIV = Unhex("000102030405060708090a0b0c0d0e0f");

std::string EncryptWithIV(const std::string& key, const std::string& iv, const std::string& data) {
  // Each wrapper starts its result as "junk", so a case expecting "" also shows that a failed call
  // clears the output instead of leaving it as it was.
  std::string result = "junk";
  AESEncryptWithIV(key, iv, data, result);
  return result;
}
std::string DecryptWithIV(const std::string& key, const std::string& iv, const std::string& data) {
  std::string result = "junk";
  AESDecryptWithIV(key, iv, data, result);
  return result;
}
std::string EncryptString(const std::string& key, const std::string& data) {
  std::string result = "junk";
  AESEncryptString(key, data, result);
  return result;
}
std::string DecryptString(const std::string& key, const std::string& data) {
  std::string result = "junk";
  AESDecryptString(key, data, result);
  return result;
}

// Each key size, 16, 24 and 32 bytes, runs over the same four-block plain text, through both
// encrypting entry points and back through decryption.
TEST(AESCipherTest, SP800_38A_CBCVectorsBothWays) {
  const std::string plain = Unhex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  struct Case {
    std::string key, cipher;
  };
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
       "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string key = Unhex(c.key);
    EXPECT_EQ(Hex(EncryptWithIV(key, kIV, plain)), c.cipher);
    std::string viaSecondEntry;
    // AESCBCEncrypt is a second encrypting entry point and must give the same cipher text as
    // AESEncryptWithIV.
    AESCBCEncrypt(key, kIV, plain, viaSecondEntry);
    EXPECT_EQ(Hex(viaSecondEntry), c.cipher);
    EXPECT_EQ(Hex(DecryptWithIV(key, kIV, Unhex(c.cipher))), Hex(plain));
    // Only the first 16 bytes of the IV count.
    EXPECT_EQ(Hex(EncryptWithIV(key, kIV + "extra", plain)), c.cipher);
  }
}

// Every case breaks one rule: the data is not whole blocks, the key is not 16, 24 or 32 bytes, or
// the IV is under 16 bytes. Each must give "".
TEST(AESCipherTest, UnusableInputGivesEmptyResult) {
  const std::string key16(16, 'k');
  const std::string block(16, 'd');
  struct Case {
    const char* what;
    std::string key, iv, data;
  };
  const Case cases[] = {
      {"empty data", key16, kIV, ""},
      {"partial block", key16, kIV, std::string(17, 'd')},
      {"data under a block", key16, kIV, std::string(15, 'd')},
      {"15-byte key", std::string(15, 'k'), kIV, block},
      {"17-byte key", std::string(17, 'k'), kIV, block},
      {"empty key", "", kIV, block},
      {"short IV", key16, kIV.substr(0, 15), block},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncryptWithIV(c.key, c.iv, c.data), "");
    EXPECT_EQ(DecryptWithIV(c.key, c.iv, c.data), "");
    // DecryptString takes IV and body as one string, so only a full 16-byte IV is joined to the
    // data; a short IV would shift where the body begins, and empty data would leave just an IV.
    if (c.iv == kIV && !c.data.empty()) {
      EXPECT_EQ(DecryptString(c.key, c.iv + c.data), "");
    }
  }
  // A 20-byte key is also refused when sealing a string.
  EXPECT_EQ(EncryptString(std::string(20, 'k'), "plain"), "");
}

TEST(AESCipherTest, StringLayoutAndRoundTrip) {
  cryptotest::TestBytes bytes(80038);
  for (size_t keySize : {16u, 24u, 32u}) {
    const std::string key = bytes.Next(keySize);
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
      SCOPED_TRACE(std::to_string(keySize) + "-byte key, " + std::to_string(length) + " bytes");
      const std::string plain = bytes.Next(length);
      const std::string sealed = EncryptString(key, plain);
      // The size is the 16-byte IV plus the padded body, and padding always adds at least one
      // byte. Length 0 gives 16 + 16 = 32, length 16 gives 16 + 32 = 48, and length 17 also gives
      // 48.
      ASSERT_EQ(sealed.size(), 16 + 16 * (length / 16 + 1));
      // The tail of the last block is the padding: n bytes of value n.
      const std::string lastPlain = DecryptWithIV(key, sealed.substr(0, 16), sealed.substr(16));
      // Length 15 leaves 1 pad byte, and length 16 leaves a whole block of 16 bytes of value 16.
      const size_t padCount = 16 - length % 16;
      EXPECT_EQ(lastPlain.substr(length), std::string(padCount, static_cast<char>(padCount)));
      EXPECT_EQ(DecryptString(key, sealed), plain);
      // Result may be the very string that holds the input.
      std::string inPlace = sealed;
      // Input and result are the same string object here.
      AESDecryptString(key, inPlace, inPlace);
      EXPECT_EQ(inPlace, plain);
    }
  }
}

// One cipher serves all the strings of an object: each string is sealed on its own (its own IV,
// no chaining from the string before) and one decrypting cipher opens them all.
TEST(AESCipherTest, OneCipherForManyStrings) {
  cryptotest::TestBytes bytes(5151);
  for (size_t keySize : {16u, 32u}) {
    SCOPED_TRACE(keySize);
    const std::string key = bytes.Next(keySize);
    // The sealer is const and seals five strings in turn, so sealing must not carry state from one
    // string to the next.
    const TAESCBCCipher sealer(key, TAESCBCCipher::TDirection::Encrypt);
    ASSERT_TRUE(sealer.Usable());
    std::vector<std::string> plains, sealed;
    for (size_t length : {5u, 0u, 16u, 40u, 5u}) {
      plains.push_back(bytes.Next(length));
      sealed.emplace_back();
      sealer.EncryptString(plains.back(), sealed.back());
    }
    // Strings 0 and 4 are both 5 bytes long, yet their leading IVs must differ.
    EXPECT_NE(sealed[0].substr(0, 16), sealed[4].substr(0, 16));
    for (size_t i = 0; i < plains.size(); ++i) {
      EXPECT_EQ(Hex(DecryptString(key, sealed[i])), Hex(plains[i])) << i;
      // Whole blocks through a decrypting cipher give the plain text and its padding.
      const TAESCBCCipher opener(key, TAESCBCCipher::TDirection::Decrypt);
      std::string chain = sealed[i].substr(0, 16);
      // The buffer holds the body without its IV: the plain text and its padding.
      std::string opened(sealed[i].size() - 16, '\0');
      opener.Run(reinterpret_cast<uint8_t*>(chain.data()), opened.size(),
                 reinterpret_cast<uint8_t*>(opened.data()),
                 reinterpret_cast<const uint8_t*>(sealed[i].data()) + 16);
      // Only the prefix is compared, because the padding follows the plain text.
      EXPECT_EQ(opened.substr(0, plains[i].size()), plains[i]);
    }
  }
  std::string result = "left";
  // A cipher built from a 20-byte key clears the result; it does not leave "left" in place.
  TAESCBCCipher(std::string(20, 'k'), TAESCBCCipher::TDirection::Encrypt).EncryptString("plain", result);
  EXPECT_EQ(result, "");
}

// Two hundred seals of the same data must give two hundred distinct IVs, and each IV must pass the
// word check below.
TEST(AESCipherTest, FreshIVWithWordsBelow0x7FFFFFFF) {
  const std::string key(16, 'k');
  std::set<std::string> ivs;
  for (int i = 0; i < 200; ++i) {
    const std::string sealed = EncryptString(key, "same data");
    const std::string iv = sealed.substr(0, 16);
    ivs.insert(iv);
    // Each little-endian word is below 0x7FFFFFFF, so its last byte is below 0x80.
    for (size_t word = 0; word < 4; ++word) {
      // The bytes are assembled little-endian; bytes 01 00 00 00 make the value 1.
      uint32_t value = 0;
      for (size_t b = 0; b < 4; ++b)
        value |= uint32_t(static_cast<unsigned char>(iv[4 * word + b])) << (8 * b);
      EXPECT_LT(value, 0x7FFFFFFFu) << Hex(iv);
    }
  }
  EXPECT_EQ(ivs.size(), 200u);
}

TEST(AESCipherTest, DecryptStringPaddingCheck) {
  // A 32-byte key, so the padding check is shown for the widest key.
  const std::string key = Unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::string first(16, 'P');
  struct Case {
    const char* what;
    std::string lastBlock;  // decrypted last block
    std::string expected;   // plain result; empty for a failed check
  };
  // Good padding is n bytes of value n, where n is 1 to 16. A last byte of 0 or above 16 fails,
  // and so do pad bytes that disagree. In "16 but one byte off", the last byte says 16 but the
  // first byte is 0x0f.
  const Case cases[] = {
      {"one pad byte", std::string(15, 'x') + "\x01", first + std::string(15, 'x')},
      {"whole block of padding", std::string(16, '\x10'), first},
      {"three pad bytes", std::string(13, 'x') + "\x03\x03\x03", first + std::string(13, 'x')},
      {"last byte zero", std::string(15, 'x') + std::string(1, '\0'), ""},
      {"last byte 17", std::string(15, 'x') + "\x11", ""},
      {"last byte 255", std::string(15, 'x') + "\xff", ""},
      {"pad bytes disagree", std::string(13, 'x') + "\x01\x03\x03", ""},
      {"16 but one byte off", "\x0f" + std::string(15, '\x10'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.lastBlock.size(), 16u);
    // Raw encryption adds no padding, so each planted last block comes back out of DecryptString's
    // decryption exactly as written.
    const std::string cipher = EncryptWithIV(key, kIV, first + c.lastBlock);
    // Putting kIV in front gives the IV-then-body layout that DecryptString expects.
    EXPECT_EQ(DecryptString(key, kIV + cipher), c.expected);
  }
  // None of these lengths is a 16-byte IV plus at least one whole block: 16 is an IV alone, and 40
  // leaves a 24-byte body. Each one must be rejected.
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 40u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(DecryptString(key, std::string(length, 'z')), "");
  }
}

TEST(AESCipherTest, MatchesOpensslOnRandomInputs) {
  REQUIRE_TOOL("openssl");
  cryptotest::TestBytes bytes(3862);
  for (size_t keySize : {16u, 24u, 32u}) {
    // A 24-byte key gives "-aes-192-cbc".
    const std::string cipherName = "-aes-" + std::to_string(8 * keySize) + "-cbc";
    for (size_t length : {16u, 48u, 4096u}) {
      SCOPED_TRACE(cipherName + " over " + std::to_string(length) + " bytes");
      const std::string key = bytes.Next(keySize);
      const std::string iv = bytes.Next(16);
      const std::string data = bytes.Next(length);
      const std::vector<std::string> base{"enc",   cipherName, "-K",   Hex(key), "-iv",
                                          Hex(iv), "-in",      "{in}", "-out",   "{out}"};
      auto withFlag = [&](std::initializer_list<std::string> flags) {
        auto args = base;
        args.insert(args.end(), flags);
        return args;
      };
      // With -nopad, openssl runs raw CBC, matching the unpadded helpers in both directions.
      EXPECT_EQ(Hex(EncryptWithIV(key, iv, data)), Hex(cryptotest::OpenSSL(withFlag({"-nopad"}), data)));
      EXPECT_EQ(Hex(DecryptWithIV(key, iv, data)),
                Hex(cryptotest::OpenSSL(withFlag({"-d", "-nopad"}), data)));

      // Padded strings: ours open with openssl's PKCS #5 unpadding and the other way round.
      const std::string plain = data.substr(0, length - 5);
      const std::string sealed = EncryptString(key, plain);
      const std::string theirsOpened =
          cryptotest::OpenSSL({"enc", "-d", cipherName, "-K", Hex(key), "-iv", Hex(sealed.substr(0, 16)),
                               "-in", "{in}", "-out", "{out}"},
                              sealed.substr(16));
      EXPECT_EQ(Hex(theirsOpened), Hex(plain));
      // Without -nopad, openssl pads, and the result is opened by DecryptString once the IV is put
      // in front.
      const std::string theirsSealed = cryptotest::OpenSSL(withFlag({}), plain);
      EXPECT_EQ(Hex(DecryptString(key, iv + theirsSealed)), Hex(plain));
    }
  }
}

}  // namespace
}  // namespace zenta
