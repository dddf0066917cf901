// Creating a file that must not exist yet: the way outputs are first written aside, so that no
// existing file (nor the file behind a link) is ever emptied by it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TFileShareRegistry.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

WideString Name(const fs::path& path) { return WideFromPath(path); }

TEST(ExclusiveCreateTest, TakenNamesAreRefusedAndLinksNotFollowed) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "taken.pdf", "keep me");
  fs::create_symlink(dir / "behind-link.pdf", dir / "dangling.pdf");
  fs::create_directory(dir / "folder");
  for (const char* name : {"taken.pdf", "dangling.pdf", "folder"}) {
    EXPECT_THROW(CreateNewWideFileStream(Name(dir / name)), EFCreateError) << name;
  }
  EXPECT_THROW(CreateNewWideFileStream(Name(dir / "no-folder" / "x.pdf")), EFCreateError);
  EXPECT_EQ(testenv::ReadFile(dir / "taken.pdf"), "keep me");
  EXPECT_FALSE(fs::exists(dir / "behind-link.pdf"));

  auto stream = CreateNewWideFileStream(Name(dir / "new.pdf"));
  stream->WriteString("fresh");
  stream->FlushToDisk();
  // Like any output it shares nothing while open.
  EXPECT_THROW(OpenWideFileStream(Name(dir / "new.pdf"), 0x20), EFCreateError);
  stream.reset();
  EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "fresh");
}

TEST(ExclusiveCreateTest, RenameIsRefusedOverFoldersAndOpenFiles) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "new.pdf", "new");
  testenv::WriteFile(dir / "open.pdf", "open");
  testenv::WriteFile(dir / "closed.pdf", "closed");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "open.pdf", dir / "link-to-open.pdf");
  auto& registry = TFileShareRegistry::Instance();
  {
    const auto reading = OpenWideFileStream(Name(dir / "open.pdf"), 0x20);
    EXPECT_TRUE(registry.IsOpen(dir / "open.pdf"));
    EXPECT_TRUE(registry.IsOpen(dir / "link-to-open.pdf"));
    EXPECT_FALSE(registry.IsOpen(dir / "closed.pdf"));
    // Refused with the reason a caller reports: a folder, a file in use (moved or replaced).
    const struct {
      fs::path from, to;
      int error;
    } refusals[] = {{dir / "new.pdf", dir / "open.pdf", EBUSY},
                    {dir / "new.pdf", dir / "link-to-open.pdf", EBUSY},
                    {dir / "new.pdf", dir / "folder", EISDIR},
                    {dir / "open.pdf", dir / "aside.pdf", EBUSY}};
    for (const auto& refusal : refusals) {
      errno = 0;
      EXPECT_FALSE(registry.RenameUnlessOpen(refusal.from, refusal.to)) << refusal.from << " " << refusal.to;
      EXPECT_EQ(errno, refusal.error) << refusal.from << " " << refusal.to;
    }
    EXPECT_EQ(testenv::ReadFile(dir / "open.pdf"), "open");
    EXPECT_FALSE(fs::exists(dir / "aside.pdf"));
    EXPECT_TRUE(registry.RenameUnlessOpen(dir / "new.pdf", dir / "closed.pdf"));
  }
  EXPECT_EQ(testenv::ReadFile(dir / "closed.pdf"), "new");
  EXPECT_FALSE(fs::exists(dir / "new.pdf"));
}

}  // namespace
}  // namespace zenta
