/*
 * Tests the MD5 helpers on strings and streams. The fixed message suite is checked as hex and as
 * raw digest bytes. Random data at lengths around the block and padding edges is checked against
 * openssl's output, read through a stream that returns short reads.
 */
#include "engine/crypto/MD5Digest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/io/TStream.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace zenta {
namespace {

using cryptotest::Hex;

// A memory stream that hands out at most a few bytes per Read, as a pipe or file may.
class TTrickleStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Each Read returns at most 1000 bytes, so a stream digest must keep reading until the data runs
  // out.
  int64_t Read(void* Buffer, int64_t Count) override {
    return TMemoryStream::Read(Buffer, std::min<int64_t>(Count, 1000));
  }
};

// Starts from an empty string, so a digest that was never written shows as "".
std::string StreamDigest(TStream& Stream) {
  std::string digest;
  MD5OfStream(Stream, digest);
  return digest;
}

TEST(MD5DigestTest, RFC1321TestSuite) {
  struct Case {
    std::string message, hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TMD5Digest digest{};
    MD5OfString(c.message, digest);
    EXPECT_EQ(MD5DigestToHex(digest), c.hex);
    EXPECT_EQ(MD5DigestToString(digest), cryptotest::Unhex(c.hex));
    if (!c.message.empty()) {
      TMemoryStream stream(c.message);
      stream.Seek(0, TSeekOrigin::soEnd);  // the digest covers the whole stream, not the rest
      EXPECT_EQ(Hex(StreamDigest(stream)), c.hex);
    }
  }
}

// An empty stream leaves the output exactly as it was; it does not write the digest of zero bytes.
TEST(MD5DigestTest, EmptyStreamLeavesDigestAlone) {
  TMemoryStream empty;
  std::string digest = "earlier value";
  MD5OfStream(empty, digest);
  EXPECT_EQ(digest, "earlier value");
}

TEST(MD5DigestTest, MatchesOpensslOnRandomStreams) {
  REQUIRE_TOOL("openssl");
  cryptotest::TestBytes bytes(1321);
  // Lengths 55, 56, 63, 64 and 65 straddle the padding and block edges. The larger lengths span
  // many trickled reads, and 65537 and 200003 end in a partial read.
  for (size_t length : {1u, 55u, 56u, 63u, 64u, 65u, 1000u, 65536u, 65537u, 200003u}) {
    SCOPED_TRACE(length);
    const std::string data = bytes.Next(length);
    const std::string expected =
        cryptotest::OpenSSL({"dgst", "-md5", "-binary", "-out", "{out}", "{in}"}, data);
    TTrickleStream trickle(data);
    EXPECT_EQ(Hex(StreamDigest(trickle)), Hex(expected));
    // The one-shot string form must agree with the trickled stream for the same data.
    TMD5Digest digest{};
    MD5OfString(data, digest);
    EXPECT_EQ(Hex(MD5DigestToString(digest)), Hex(expected));
  }
}

}  // namespace
}  // namespace zenta
