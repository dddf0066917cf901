/*
 * Tests the file helpers that take wide names. CanOpenFile probes a mode without emptying or
 * creating any file. The existence checks tell files from folders, and deletion removes only
 * files. The temp folder comes from TMPDIR with one trailing slash, and full paths are made
 * absolute and normal.
 */
#include "engine/io/WideFileRoutines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/io/TZentaPDFWideFileStream.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

WideString Name(const std::filesystem::path& path) { return WideFromPath(path); }

TEST(WideFileRoutinesTest, CanOpenFileNeverEmptiesOrLeavesFiles) {
  testenv::ScratchDir dir;
  const auto existing = dir / "existing.pdf";
  const auto missing = dir / "missing.pdf";
  struct Case {
    std::filesystem::path file;
    uint32_t mode;
    bool expected;
  };
  // A missing file counts as openable with the create modes 0xFF00 and 0xFF10 but not for reading;
  // folders and access part 3 are refused.
  const Case cases[] = {
      {existing, 0x20, true},    {existing, 0xFF00, true},
      {existing, 0xFF20, true},  {existing, 0x1FF00, true},  // only the low 16 bits count
      {missing, 0x20, false},    {missing, 0xFF00, true},
      {missing, 0xFF10, true},   {dir / "no-folder" / "x.pdf", 0xFF00, false},
      {dir.Path(), 0x20, false}, {dir.Path(), 0xFF00, false},
      {existing, 0x23, false},
  };
  testenv::WriteFile(existing, "keep me");
  for (const auto& c : cases) {
    EXPECT_EQ(CanOpenFile(Name(c.file), c.mode), c.expected) << c.file << " " << std::hex << c.mode;
    // Checked after every probe: the existing file keeps its bytes and the missing one is never
    // created.
    EXPECT_EQ(testenv::ReadFile(existing), "keep me");
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
  // A link to nothing is not followed into a new file.
  std::filesystem::create_symlink(dir / "target.pdf", dir / "dangling.pdf");
  // The probe refuses the dangling link and does not create the file it points to.
  EXPECT_FALSE(CanOpenFile(Name(dir / "dangling.pdf"), 0xFF00));
  EXPECT_FALSE(std::filesystem::exists(dir / "target.pdf"));

  // While the file is read, creating it is refused, reading it alongside is not.
  auto input = OpenWideFileStream(Name(existing), 0x20);
  // The open reading stream makes the create probe fail, while a second reader is still allowed.
  EXPECT_FALSE(CanOpenFile(Name(existing), 0xFF00));
  EXPECT_TRUE(CanOpenFile(Name(existing), 0x20));
  EXPECT_EQ(testenv::ReadFile(existing), "keep me");
}

TEST(WideFileRoutinesTest, ExistenceAndDeletion) {
  testenv::ScratchDir dir;
  const auto file = dir / "a file.pdf";
  const auto folder = dir / "folder";
  testenv::WriteFile(file, "x");
  std::filesystem::create_directory(folder);
  struct Case {
    WideString name;
    bool file, folder;
  };
  const Case cases[] = {
      {Name(file), true, false},
      {Name(folder), false, true},
      {Name(folder) + u"/", false, true},
      {Name(dir / "missing"), false, false},
      {Name(dir / "*.pdf"), false, false},  // no wildcard expansion
      {u"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromWide(c.name));
    EXPECT_EQ(WideFileExists(c.name), c.file);
    EXPECT_EQ(WideDirectoryExists(c.name), c.folder);
  }
  // Deletion refuses a folder and leaves it in place; deleting an already deleted file returns
  // false.
  EXPECT_FALSE(DeleteWideFile(Name(folder)));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(DeleteWideFile(Name(file)));
  EXPECT_FALSE(WideFileExists(Name(file)));
  EXPECT_FALSE(DeleteWideFile(Name(file)));
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is saved before the overwrite, so the destructor can put it back.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // An empty old_ means the variable was unset before, so it is removed again rather than set to
    // an empty string.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WideFileRoutinesTest, TempDirectoryEndsInOneSlash) {
  testenv::ScratchDir dir;
  const std::string folder = dir.Path().string();
  // With or without a trailing slash in TMPDIR, the result ends in exactly one slash.
  for (const std::string& value : {folder, folder + "/"}) {
    ScopedEnv tmp("TMPDIR", value);
    EXPECT_EQ(GetTempDirectory(), WideFromUtf8(folder + "/"));
  }
}

TEST(WideFileRoutinesTest, FullPathsAreAbsoluteAndNormal) {
  const WideString cwd = WideFromPath(std::filesystem::current_path());
  const WideString longName(300, u'n');
  struct Case {
    WideString in, out;
  };
  // A relative path is resolved against the current folder, "." and ".." are removed, doubled
  // slashes collapse, 300-character components pass through whole, and an empty path stays empty.
  const Case cases[] = {
      {u"a/./b/../c.pdf", cwd + u"/a/c.pdf"},
      {u"/x//y/../z.pdf", u"/x/z.pdf"},
      {u"/" + longName + u"/" + longName + u".pdf", u"/" + longName + u"/" + longName + u".pdf"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFullPathW(c.in), c.out) << Utf8FromWide(c.in);
}

}  // namespace
}  // namespace zenta
