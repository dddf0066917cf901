// Reads through the block cache give exactly the stream's bytes, and a walk in small reads costs
// one read of the stream per block.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/PositionedRead.h"
#include "engine/io/TBlockReadCache.h"
#include "engine/io/TStream.h"

namespace zenta {
namespace {

// Counts each call to Read, so a test can tell how often the cache went to the underlying stream.
class TCountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* Buffer, int64_t Count) override {
    ++reads;
    return TMemoryStream::Read(Buffer, Count);
  }
  int reads = 0;
};

std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

TEST(TBlockReadCache, ReadsGiveTheStreamsBytes) {
  constexpr int64_t block = TBlockReadCache::kBlockSize;
  const std::string data = Bytes(static_cast<size_t>(5 * block + 123));
  TCountingStream stream(data);
  TBlockReadCache cache(stream);
  struct Case {
    int64_t position;
    int64_t count;
  };
  // Reads inside one block, across block edges, spanning several blocks, ending at or starting
  // past the stream's end (5 * block + 123 is its size), and with a negative position or zero
  // count.
  const Case cases[] = {{0, 10},
                        {block - 3, 7},
                        {block, block},
                        {2 * block - 1, 2},
                        {5 * block, 200},
                        {5 * block + 120, 10},
                        {5 * block + 123, 5},
                        {9 * block, 5},
                        {block / 2, 3 * block},
                        {-1, 5},
                        {17, 0}};
  for (const Case& c : cases) {
    // Clamped at zero so a negative count cannot size a string.
    std::string cached(static_cast<size_t>(std::max<int64_t>(c.count, 0)), '\0');
    std::string direct = cached;
    const int64_t got = cache.ReadAt(c.position, cached.data(), c.count);
    // ReadStreamAt on the same stream is the reference the cached read must match in both count
    // and bytes.
    const int64_t expected = ReadStreamAt(stream, c.position, direct.data(), c.count);
    EXPECT_EQ(got, expected) << c.position << " " << c.count;
    // Only the bytes reported as read are compared, and a negative result compares as empty.
    EXPECT_EQ(cached.substr(0, static_cast<size_t>(std::max<int64_t>(got, 0))),
              direct.substr(0, static_cast<size_t>(std::max<int64_t>(expected, 0))))
        << c.position << " " << c.count;
  }
}

TEST(TBlockReadCache, AWalkInSmallReadsReadsEachBlockOnce) {
  constexpr int64_t block = TBlockReadCache::kBlockSize;
  const std::string data = Bytes(static_cast<size_t>(8 * block));
  TCountingStream stream(data);
  TBlockReadCache cache(stream);
  std::string piece(100, '\0');
  // Steps of 90 with reads of 100 overlap by 10 bytes, and some reads straddle two blocks.
  for (int64_t at = 0; at + 100 <= 8 * block; at += 90) {
    const int64_t got = cache.ReadAt(at, piece.data(), 100);
    ASSERT_EQ(piece.substr(0, static_cast<size_t>(got)),
              data.substr(static_cast<size_t>(at), static_cast<size_t>(got)));
  }
  // Eight stream reads for eight blocks: no block is fetched twice, even when a straddling read
  // touches the block the walk is leaving.
  EXPECT_EQ(stream.reads, 8);
}

}  // namespace
}  // namespace zenta
