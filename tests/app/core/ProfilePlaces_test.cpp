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

// UserConfigFolder appends "Folivane" to XDG_CONFIG_HOME. FindDefaultProfile returns "" when
// neither place holds default.xml, returns the program folder's copy when only that one exists,
// and prefers the user's copy once it exists.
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

// A relative XDG_CONFIG_HOME is ignored and the folder falls back to HOME/.config/Folivane.
TEST(ProfilePlaces, ConfigurationFolderFromHome) {
  testenv::ScratchDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", "relative/is/ignored");
  const ScopedEnvironment home("HOME", dir.Path().string());
  EXPECT_EQ(UserConfigFolder(), (dir / ".config" / "Folivane").string());
}

// WritableProfileTarget returns the path itself while its folder is writable. Once the folder is
// read-only, it returns the same file name in the user configuration folder and creates that
// folder with owner-only permission 0700. Root bypasses permission bits, so the case is skipped
// for root. The mode is set back to 0700 at the end, so the scratch folder can be removed.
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

namespace folivane {
namespace {

// With no default.xml in either place, StartProfile copies the delivered default.xml into the user
// configuration folder and returns that path. After that it finds the file and leaves its content
// alone. With neither XDG_CONFIG_HOME nor HOME set, it returns "".
TEST(ProfilePlaces, AFirstStartWritesTheDeliveredProfileAsTheUsersOwn) {
  testenv::ScratchDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").string());
  fs::create_directories(dir / "program");  // no "default.xml" beside the program either
  const std::string program = (dir / "program").string();
  const std::string started = StartProfile(program);
  EXPECT_EQ(started, (dir / "config" / "Folivane" / "default.xml").string());
  EXPECT_EQ(testenv::ReadFile(started), testenv::ReadFile(fs::path(FOLIVANE_APP_DIR) / "default.xml"));
  // Found from then on, and never written again.
  testenv::WriteFile(started, "<profile/>");
  EXPECT_EQ(StartProfile(program), started);
  EXPECT_EQ(testenv::ReadFile(started), "<profile/>");
  // Without a configuration folder there is nothing to start with.
  const ScopedEnvironment noConfig("XDG_CONFIG_HOME", "");
  const ScopedEnvironment noHome("HOME", "");
  EXPECT_EQ(StartProfile(program), "");
}

// ProfileSaveTarget sends any path inside the program folder to the same file name in the user
// configuration folder, and returns other paths unchanged.
TEST(ProfilePlaces, SavingNeverWritesIntoTheProgramsFolder) {
  testenv::ScratchDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").string());
  fs::create_directories(dir / "program");
  fs::create_directories(dir / "elsewhere");
  const std::string program = (dir / "program").string();
  EXPECT_EQ(ProfileSaveTarget(program + "/default.xml", program),
            (dir / "config" / "Folivane" / "default.xml").string());
  // The path reaches the program folder through "..", so it must be normalised before it is
  // compared with the program folder.
  EXPECT_EQ(ProfileSaveTarget(program + "/../program/mine.xml", program),
            (dir / "config" / "Folivane" / "mine.xml").string());
  const std::string other = (dir / "elsewhere" / "p.xml").string();
  EXPECT_EQ(ProfileSaveTarget(other, program), other);
}

// XDG_DOCUMENTS_DIR in the environment wins when it is set. Otherwise the user-dirs.dirs line is
// read with $HOME expanded. Commented lines, other keys and relative values are ignored, and the
// home folder is the fallback.
TEST(ProfilePlaces, TheDocumentsFolderOfTheXdgUserDirectories) {
  struct Case {
    const char* environment;  // XDG_DOCUMENTS_DIR, "" for unset
    const char* userDirs;     // the line of user-dirs.dirs, nullptr for no file
    const char* expected;     // below the home folder, "" for the home folder itself
  };
  const Case cases[] = {
      {"", nullptr, ""},
      {"", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/Dokumente"},
      {"", "# XDG_DOCUMENTS_DIR=\"$HOME/no\"\nXDG_MUSIC_DIR=\"$HOME/Music\"", ""},
      {"", "XDG_DOCUMENTS_DIR=\"relative\"", ""},
      {"/abs/docs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", nullptr},
  };
  for (const Case& c : cases) {
    testenv::ScratchDir dir;
    const ScopedEnvironment home("HOME", dir.Path().string());
    const ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").string());
    const ScopedEnvironment documents("XDG_DOCUMENTS_DIR", c.environment);
    fs::create_directories(dir / "config");
    if (c.userDirs != nullptr)
      testenv::WriteFile(dir / "config" / "user-dirs.dirs", std::string(c.userDirs) + "\n");
    // A null expected value means the environment value itself is the answer.
    const std::string expected = c.expected == nullptr ? c.environment : dir.Path().string() + c.expected;
    EXPECT_EQ(UserDocumentsFolder(), expected) << c.environment << " " << (c.userDirs ? c.userDirs : "-");
  }
}

}  // namespace
}  // namespace folivane
