/*
 * Tests the SHA-256, SHA-384 and SHA-512 digests in two ways: one-shot buffer functions, and
 * incremental TDCP_hash objects driven through Init, Update and Final. One table lists each
 * algorithm's factory, one-shot function and digest size, so every check runs all three. The
 * checks cover standard vectors, data fed in odd-sized chunks, openssl output around the block
 * edges, and the "Hash not initialized" errors that bound a hashing session.
 */
#include "engine/crypto/SHA2Digests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/crypto/EDCP_hash.h"
#include "engine/crypto/TDCP_sha256.h"
#include "engine/crypto/TDCP_sha384.h"
#include "engine/crypto/TDCP_sha512.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace zenta {
namespace {

using cryptotest::Hex;

const std::string kAbc = "abc";
// 56 bytes: the shortest message that needs a second block under SHA-256.
const std::string k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes: the same edge under SHA-384/512.
const std::string k896Bits =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
    "mnopqrstnopqrstu";
// One million 'a' bytes: the long-message vector, fed as many blocks.
const std::string kMillionA(1000000, 'a');

// Ties one algorithm's incremental class to its one-shot function. size is the digest length in
// bytes.
struct Algorithm {
  const char* name;  // also the openssl digest option
  std::function<std::unique_ptr<TDCP_hash>()> make;
  void (*oneShot)(std::string_view, std::string&);
  size_t size;
};

const Algorithm kAlgorithms[] = {
    {"sha256", [] { return std::make_unique<TDCP_sha256>(); }, SHA256OfBuffer, 32},
    {"sha384", [] { return std::make_unique<TDCP_sha384>(); }, SHA384OfBuffer, 48},
    {"sha512", [] { return std::make_unique<TDCP_sha512>(); }, SHA512OfBuffer, 64},
};

std::string OneShot(const Algorithm& algorithm, const std::string& data) {
  std::string digest;
  algorithm.oneShot(data, digest);
  return Hex(digest);
}

// Feeds Data in chunks whose sizes cycle through Chunks.
std::string Chunked(const Algorithm& algorithm, const std::string& data,
                    std::initializer_list<uint32_t> chunks) {
  // A fresh object per call, so no state is left over from an earlier digest.
  auto hash = algorithm.make();
  hash->Init();
  size_t done = 0;
  // The iterator wraps to the first size after the last. With chunks {5, 11, 2} and 20 bytes, the
  // feeds are 5, 11, 2 and 2.
  for (auto it = chunks.begin(); done < data.size();
       it = (it + 1 == chunks.end()) ? chunks.begin() : it + 1) {
    // The last feed is clamped to what remains; here the second 2 is the whole remainder.
    const uint32_t size = static_cast<uint32_t>(std::min<size_t>(*it, data.size() - done));
    hash->Update(data.data() + done, size);
    done += size;
  }
  // The buffer is sized from the object's own DigestSize, which Final fills.
  std::string digest(hash->DigestSize(), '\0');
  hash->Final(digest.data());
  return Hex(digest);
}

TEST(SHA2DigestsTest, StandardVectors) {
  struct Case {
    const Algorithm& algorithm;
    const std::string& message;
    std::string hex;
  };
  // Case holds references, so the empty message must outlive the cases array.
  const std::string empty;
  const Case cases[] = {
      {kAlgorithms[0], empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {kAlgorithms[0], kAbc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {kAlgorithms[0], k448Bits, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {kAlgorithms[0], kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {kAlgorithms[1], empty,
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {kAlgorithms[1], kAbc,
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {kAlgorithms[1], k896Bits,
       "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
      {kAlgorithms[1], kMillionA,
       "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
      {kAlgorithms[2], empty,
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
       "63b931bd47417a81a538327af927da3e"},
      {kAlgorithms[2], kAbc,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
       "454d4423643ce80e2a9ac94fa54ca49f"},
      {kAlgorithms[2], k896Bits,
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
       "c7d329eeb6dd26545e96e55b874be909"},
      {kAlgorithms[2], kMillionA,
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
       "eb009c5c2c49aa2e4eadb217ad8cc09b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.algorithm.name) + " of " + std::to_string(c.message.size()) + " bytes");
    EXPECT_EQ(OneShot(c.algorithm, c.message), c.hex);
    // Odd chunk sizes cross every block boundary at a different offset.
    EXPECT_EQ(Chunked(c.algorithm, c.message, {1, 3, 7, 13, 31, 64, 127, 129, 4093}), c.hex);
  }
}

// 55 and 56 bytes sit on the SHA-256 one-block edge, and 111 and 112 on the SHA-384/512 edge. The
// other lengths fall just around 64- and 128-byte blocks and their multiples.
TEST(SHA2DigestsTest, MatchesOpensslAroundBlockEdges) {
  REQUIRE_TOOL("openssl");
  cryptotest::TestBytes bytes(18004);
  for (const auto& algorithm : kAlgorithms) {
    for (size_t length : {1u, 54u, 55u, 56u, 63u, 64u, 65u, 110u, 111u, 112u, 119u, 120u, 127u, 128u, 129u,
                          239u, 240u, 5000u}) {
      SCOPED_TRACE(std::string(algorithm.name) + " of " + std::to_string(length) + " bytes");
      const std::string data = bytes.Next(length);
      const std::string expected = Hex(cryptotest::OpenSSL(
          {"dgst", std::string("-") + algorithm.name, "-binary", "-out", "{out}", "{in}"}, data));
      // The hex text has two characters per byte: 64 for SHA-256, 96 for SHA-384 and 128 for
      // SHA-512.
      ASSERT_EQ(expected.size(), 2 * algorithm.size);
      EXPECT_EQ(OneShot(algorithm, data), expected);
      EXPECT_EQ(Chunked(algorithm, data, {5, 11, 2}), expected);
    }
  }
}

TEST(SHA2DigestsTest, LifeCycleAndNotInitializedErrors) {
  for (const auto& algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm.name);
    auto hash = algorithm.make();
    std::string digest(hash->DigestSize(), '\0');
    // Runs the call and passes only if it throws EDCP_hash with the not-initialized message.
    // Returning normally is a failure.
    const auto expectNotInitialized = [](auto&& call) {
      try {
        call();
        ADD_FAILURE() << "no EDCP_hash raised";
      } catch (const EDCP_hash& e) {
        EXPECT_STREQ(e.what(), "Hash not initialized");
      }
    };

    // A new object is not initialized: Update and Final both throw before the first Init.
    expectNotInitialized([&] { hash->Update("abc", 3); });  // before any Init
    expectNotInitialized([&] { hash->Final(digest.data()); });

    // Init starts over: whatever was fed before is dropped.
    hash->Init();
    hash->Update("stale input", 11);
    hash->Init();
    hash->Update("abc", 3);
    hash->Final(digest.data());
    EXPECT_EQ(Hex(digest), OneShot(algorithm, kAbc));

    // Final ends the session, so a second Final, and any Update, throws until Init is called
    // again.
    expectNotInitialized([&] { hash->Final(digest.data()); });  // Final twice
    expectNotInitialized([&] { hash->Update("abc", 3); });

    hash->Init();
    hash->Update("abc", 3);
    // Burn also ends the session, so Initialized is false and Final throws.
    hash->Burn();
    EXPECT_FALSE(hash->Initialized());
    expectNotInitialized([&] { hash->Final(digest.data()); });
  }
}

}  // namespace
}  // namespace zenta
