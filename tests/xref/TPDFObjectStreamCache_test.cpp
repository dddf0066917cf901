// The decoded object streams a file's readers hold: least recently used let go first beyond the
// budget, never the one just decoded, and trimmed on demand.
#include "engine/xref/TPDFObjectStreamCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/xref/TPDFObjectStream.h"

namespace zenta {
namespace {

constexpr size_t kKB = 1024;

// An object stream of one object (number 7) whose text is Bytes bytes long.
std::unique_ptr<TPDFObjectStream> StreamOf(size_t Bytes) {
  return std::make_unique<TPDFObjectStream>("7 0 " + std::string(Bytes, '1'), 4, 1, 0);
}

bool Holds(TPDFObjectStreamCache& Cache, int32_t Number) {
  const TPDFObjectStream* stream = nullptr;
  return Cache.Find(Number, stream);
}

TEST(TPDFObjectStreamCache, HeldStreamsAreFoundWithTheirObjects) {
  TPDFObjectStreamCache cache;
  const TPDFObjectStream* held = cache.Hold(10, StreamOf(5));
  ASSERT_NE(held, nullptr);
  const TPDFObjectStream* found = nullptr;
  ASSERT_TRUE(cache.Find(10, found));
  EXPECT_EQ(found, held);
  std::string_view text;
  ASSERT_TRUE(found->ObjectText(7, 0, text));
  EXPECT_EQ(text, "11111");
  EXPECT_FALSE(Holds(cache, 11));
  // An object that is no usable object stream is remembered as such.
  EXPECT_EQ(cache.Hold(12, nullptr), nullptr);
  ASSERT_TRUE(cache.Find(12, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(cache.Count(), 2u);
}

TEST(TPDFObjectStreamCache, TheLeastRecentlyUsedGoFirstBeyondTheBudget) {
  TPDFObjectStreamCache cache(250 * kKB);
  cache.Hold(1, StreamOf(100 * kKB));
  cache.Hold(2, StreamOf(100 * kKB));
  EXPECT_TRUE(Holds(cache, 1));  // now used after 2
  cache.Hold(3, StreamOf(100 * kKB));
  EXPECT_TRUE(Holds(cache, 1));
  EXPECT_FALSE(Holds(cache, 2));
  EXPECT_TRUE(Holds(cache, 3));
  EXPECT_LE(cache.HeldBytes(), 250 * kKB);
  // One stream larger than the whole budget is held until the next one comes.
  cache.Hold(4, StreamOf(400 * kKB));
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_TRUE(Holds(cache, 4));
  cache.Hold(5, StreamOf(10 * kKB));
  EXPECT_FALSE(Holds(cache, 4));
  EXPECT_TRUE(Holds(cache, 5));
}

// Countless broken or tiny streams cost their bookkeeping, so they are bounded too.
TEST(TPDFObjectStreamCache, StreamsWithoutDataAreBoundedToo) {
  TPDFObjectStreamCache cache(64 * kKB);
  for (int32_t number = 1; number <= 100000; ++number) cache.Hold(number, nullptr);
  EXPECT_LE(cache.HeldBytes(), 64 * kKB);
  EXPECT_LT(cache.Count(), 1000u);
  EXPECT_TRUE(Holds(cache, 100000));
  EXPECT_FALSE(Holds(cache, 1));
}

TEST(TPDFObjectStreamCache, TrimLetsGoOfTheLeastRecentlyUsed) {
  TPDFObjectStreamCache cache;
  for (int32_t number = 1; number <= 4; ++number) cache.Hold(number, StreamOf(100 * kKB));
  EXPECT_TRUE(Holds(cache, 1));
  cache.TrimTo(250 * kKB);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_TRUE(Holds(cache, 1));
  EXPECT_TRUE(Holds(cache, 4));
  cache.TrimTo(0);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.HeldBytes(), 0u);
}

}  // namespace
}  // namespace zenta
