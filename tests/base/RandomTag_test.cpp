/*
 * Checks that NewRandomTag writes one four-byte draw as eight lower-case hex digits in byte order.
 * It also checks that real tags have that shape and do not repeat over 100 draws.
 */
#include "engine/base/RandomTag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/base/RandomSource.h"

namespace zenta {
namespace {

TEST(RandomTagTest, EightLowerCaseHexDigitsFromTheRandomSource) {
  SetRandomSourceForTesting([](void* buffer, size_t count) {
    static const unsigned char bytes[] = {0xDE, 0xAD, 0x0B, 0xEF};
    // The fake source fails the test unless the tag asks for exactly four bytes.
    ASSERT_EQ(count, sizeof bytes);
    std::memcpy(buffer, bytes, count);
  });
  const std::string tag = NewRandomTag();
  // The real source is restored before the check, so a failing comparison cannot leave the fake
  // one installed.
  SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(tag, "dead0bef");
}

TEST(RandomTagTest, RealTagsAreWellFormedAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string tag = NewRandomTag();
    ASSERT_EQ(tag.size(), 8u);
    EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos) << tag;
    EXPECT_TRUE(seen.insert(tag).second) << "repeated " << tag;
  }
}

}  // namespace
}  // namespace zenta
