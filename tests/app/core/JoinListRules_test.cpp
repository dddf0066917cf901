// File sizes as the list shows them, and when a join can start.
#include "app/core/JoinListRules.h"

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

TEST(JoinListRules, FileSizes) {
  EXPECT_EQ(FormatFileSize(1536), "1.5 KB");
  EXPECT_EQ(FormatFileSize(1024), "1024 bytes");
  EXPECT_EQ(FormatFileSize(1048576), "1024 KB");
  EXPECT_EQ(FormatFileSize(1048577), "1 MB");
  EXPECT_EQ(FormatFileSize(5368709120), "5 GB");  // beyond 32 bits
  EXPECT_EQ(FormatFileSize(1288490189), "1.2 GB");
}

TEST(JoinListRules, FileSizesFollowTheUserDecimalSeparator) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  EXPECT_EQ(FormatFileSize(1536), "1,5 KB");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(JoinListRules, OutputPathValid) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "x.pdf", "x");
  const std::string root = dir.Path().string();
  EXPECT_TRUE(IsOutputPathValid(root, 1));
  EXPECT_TRUE(IsOutputPathValid(root + "/x.pdf", 1));
  EXPECT_TRUE(IsOutputPathValid(root + "/new", 1));  // its folder exists
  EXPECT_FALSE(IsOutputPathValid(root + "/no/such", 1));
  EXPECT_TRUE(IsOutputPathValid(root + "/Folivane/", 1));  // the default output folder, not made yet
  EXPECT_FALSE(IsOutputPathValid(root + "/no/Folivane/", 1));
  EXPECT_FALSE(IsOutputPathValid(root, 0));
  EXPECT_FALSE(IsOutputPathValid("", 3));
}

}  // namespace
}  // namespace folivane
