// Where "default.xml" is found, and where a profile in a read-only place is written.
#include "app/core/ProfilePlaces.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/app/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnvironment;

TEST(ProfilePlaces, TheUserConfigurationComesBeforeTheProgramFolder) {
  testenv::ScratchDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").string());
  fs::create_directories(dir / "program");
  const std::string program = (dir / "program").string();
  EXPECT_EQ(UserConfigFolder(), (dir / "config" / "Folivane").string());
  EXPECT_EQ(FindDefaultProfile(program), "");
  testenv::WriteFile(dir / "program" / "default.xml", "<profile/>");
  EXPECT_EQ(FindDefaultProfile(program), program + "/default.xml");
  fs::create_directories(dir / "config" / "Folivane");
  testenv::WriteFile(dir / "config" / "Folivane" / "default.xml", "<profile/>");
  EXPECT_EQ(FindDefaultProfile(program), (dir / "config" / "Folivane" / "default.xml").string());
}

TEST(ProfilePlaces, ConfigurationFolderFromHome) {
  testenv::ScratchDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", "relative/is/ignored");
  const ScopedEnvironment home("HOME", dir.Path().string());
  EXPECT_EQ(UserConfigFolder(), (dir / ".config" / "Folivane").string());
}

TEST(ProfilePlaces, AProfileInAReadOnlyPlaceGoesToTheUserConfiguration) {
  testenv::ScratchDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").string());
  fs::create_directories(dir / "program");
  const std::string writable = (dir / "program" / "default.xml").string();
  EXPECT_EQ(WritableProfileTarget(writable), writable);
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  ::chmod((dir / "program").c_str(), 0500);
  EXPECT_EQ(WritableProfileTarget(writable), (dir / "config" / "Folivane" / "default.xml").string());
  struct stat info {};
  ASSERT_EQ(::stat((dir / "config" / "Folivane").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::chmod((dir / "program").c_str(), 0700);
}

}  // namespace
}  // namespace folivane
