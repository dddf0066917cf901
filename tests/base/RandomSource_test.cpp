/*
 * Checks the random byte functions. Kernel-drawn strings differ, and bounded draws stay below
 * their bound. A source installed with SetRandomSourceForTesting feeds both the plain and the
 * public draws until nullptr removes it. Public draws do not repeat, and a forked child draws
 * different bytes from its parent.
 */
#include "engine/base/RandomSource.h"

#include <sys/wait.h>
#include <unistd.h>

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
  char drawn[3] = {};
  RandomPublicBytes(drawn, sizeof drawn);
  EXPECT_EQ(std::string(drawn, 3), "\xAB\xAB\xAB");
  // Without this reset, every later draw in the process would be 0xAB. The next line confirms the
  // real source is back.
  SetRandomSourceForTesting(nullptr);
  EXPECT_NE(RandomByteString(8), std::string(8, '\xAB'));
}

// Public bytes come from a block drawn ahead: a forked child must not hand out what its parent
// hands out next (two files would get the same IVs), and draws never repeat.
TEST(RandomSourceTest, PublicBytesNeitherRepeatNorCrossAFork) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(16, '\0');
    RandomPublicBytes(bytes.data(), bytes.size());
    seen.insert(bytes);
  }
  EXPECT_EQ(seen.size(), 2000u);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(RandomPublicBelow(3), 3u);

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  char drawn[16] = {};
  // Parent and child both run this draw after the fork. The child sends its bytes through the pipe
  // and leaves with _exit, so it does not go on to run the parent's remaining test code.
  RandomPublicBytes(drawn, sizeof drawn);
  if (child == 0) {
    const bool written = ::write(pipeEnds[1], drawn, sizeof drawn) == static_cast<ssize_t>(sizeof drawn);
    ::_exit(written ? 0 : 1);
  }
  char childDrawn[16] = {};
  EXPECT_EQ(::read(pipeEnds[0], childDrawn, sizeof childDrawn), static_cast<ssize_t>(sizeof childDrawn));
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  // Equal bytes here would mean the child handed out the same block its parent draws from next.
  EXPECT_NE(std::string(drawn, 16), std::string(childDrawn, 16));
}

}  // namespace zenta
