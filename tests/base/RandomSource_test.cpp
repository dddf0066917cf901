#include "engine/base/RandomSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace zenta {

TEST(RandomSourceTest, KernelBytesDifferAndBoundHolds) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) seen.insert(RandomByteString(16));
  EXPECT_EQ(seen.size(), 50u);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(RandomBelow(7), 7u);
}

TEST(RandomSourceTest, TestSourceReplacesAndRestores) {
  SetRandomSourceForTesting([](void* buffer, size_t count) { std::memset(buffer, 0xAB, count); });
  EXPECT_EQ(RandomByteString(3), "\xAB\xAB\xAB");
  SetRandomSourceForTesting(nullptr);
  EXPECT_NE(RandomByteString(8), std::string(8, '\xAB'));
}

}  // namespace zenta
