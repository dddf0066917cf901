// The layer that keeps outputs from destroying files: the check that an output names an input,
// and the output written aside and renamed over its target only when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/io/OutputPathChecks.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/RenameFault.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::FolderNames;
using apitest::W;

constexpr uint16_t kOpenInput = 0x20;

TEST(OutputPathChecksTest, OutputNamesInputThroughAnyName) {
  testenv::ScratchDir dir;
  const fs::path in = dir / "in.pdf";
  testenv::WriteFile(in, "input");
  testenv::WriteFile(dir / "other.pdf", "other");
  fs::create_directory(dir / "sub");
  fs::create_symlink(in, dir / "link.pdf");
  fs::create_hard_link(in, dir / "hard.pdf");
  fs::create_directory_symlink(dir.Path(), dir / "folder-link");
  const fs::path relative = fs::relative(in, fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  struct Case {
    fs::path output;
    std::vector<fs::path> inputs;
    bool names;
  };
  const Case cases[] = {
      {in, {in}, true},
      {relative, {in}, true},
      {in, {relative}, true},
      {dir / "sub" / ".." / "in.pdf", {in}, true},
      {dir / "." / "in.pdf", {in}, true},
      {dir / "link.pdf", {in}, true},
      {in, {dir / "link.pdf"}, true},
      {dir / "hard.pdf", {in}, true},
      {dir / "folder-link" / "in.pdf", {in}, true},
      {dir / "other.pdf", {dir / "a-missing.pdf", in}, false},
      {in, {dir / "other.pdf", in}, true},                                 // any input of several
      {dir / "missing.pdf", {in}, false},                                  // a new output beside the input
      {dir / "folder-link" / "missing.pdf", {dir / "missing.pdf"}, true},  // neither exists yet
      {dir / "sub" / "in.pdf", {in}, false},
      {"", {in}, false},
      {in, {}, false},
  };
  for (const auto& c : cases) {
    std::vector<WideString> inputs;
    for (const auto& input : c.inputs) inputs.push_back(W(input));
    EXPECT_EQ(OutputNamesInput(W(c.output), inputs), c.names) << c.output;
  }
}

TEST(OutputPathChecksTest, OutputCanBeReplacedUnlessFolderOrOpen) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "closed.pdf", "x");
  testenv::WriteFile(dir / "open.pdf", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "open.pdf", dir / "link-to-open.pdf");
  fs::create_directory_symlink(dir / "folder", dir / "link-to-folder");
  const auto input = OpenWideFileStream(W(dir / "open.pdf"), kOpenInput);
  EXPECT_TRUE(OutputCanBeReplaced(W(dir / "missing.pdf")));
  EXPECT_TRUE(OutputCanBeReplaced(W(dir / "closed.pdf")));
  EXPECT_FALSE(OutputCanBeReplaced(W(dir / "open.pdf")));
  EXPECT_FALSE(OutputCanBeReplaced(W(dir / "link-to-open.pdf")));
  EXPECT_FALSE(OutputCanBeReplaced(W(dir / "folder")));
  EXPECT_FALSE(OutputCanBeReplaced(W(dir / "link-to-folder")));
  // Permissions do not bind the superuser, so only others see a read-only file refused.
  testenv::WriteFile(dir / "read-only.pdf", "x");
  fs::permissions(dir / "read-only.pdf", fs::perms::owner_read);
  EXPECT_EQ(OutputCanBeReplaced(W(dir / "read-only.pdf")), ::geteuid() == 0);
  // Written now: a new name needs a folder that is there.
  EXPECT_TRUE(OutputCanBeWritten(W(dir / "missing.pdf")));
  EXPECT_TRUE(OutputCanBeWritten(W(dir / "closed.pdf")));
  EXPECT_TRUE(OutputCanBeWritten(W(dir / "folder" / "new.pdf")));
  EXPECT_FALSE(OutputCanBeWritten(W(dir / "no-folder" / "new.pdf")));
  EXPECT_FALSE(OutputCanBeWritten(W(dir / "closed.pdf" / "new.pdf")));
  EXPECT_FALSE(OutputCanBeWritten(W(dir / "folder")));
  EXPECT_FALSE(OutputCanBeWritten(W(dir / "open.pdf")));
  EXPECT_FALSE(OutputCanBeWritten(u""));
}

TEST(StagedOutputTest, CommitReplacesTheTargetOnlyWhenComplete) {
  for (bool syncToDisk : {true, false}) {
    SCOPED_TRACE(syncToDisk);
    testenv::ScratchDir dir;
    const fs::path target = dir / "out.pdf";
    testenv::WriteFile(target, "old contents");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A reader that had the old file open keeps reading the old file whole: it was never emptied.
    const int oldReader = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(oldReader, 0);
    {
      TZentaPDFStagedOutput output(W(target), syncToDisk);
      output.Stream().WriteString("new contents, longer than before");
      EXPECT_EQ(testenv::ReadFile(target), "old contents");
      const fs::path aside = PathFromWide(output.TemporaryFileName());
      EXPECT_EQ(aside.parent_path(), dir.Path());
      EXPECT_EQ(aside.filename().string()[0], '.');  // hidden
      EXPECT_TRUE(fs::exists(aside));
      output.Commit();
      EXPECT_TRUE(output.Committed());
    }
    EXPECT_EQ(testenv::ReadFile(target), "new contents, longer than before");
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"out.pdf"}));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    char buffer[64] = {};
    EXPECT_EQ(::pread(oldReader, buffer, sizeof buffer, 0), 12);
    EXPECT_EQ(std::string(buffer), "old contents");
    ::close(oldReader);
  }
}

TEST(StagedOutputTest, NoCommitLeavesTheTargetAndNoTemporaryFile) {
  for (bool targetExists : {true, false}) {
    testenv::ScratchDir dir;
    const fs::path target = dir / "out.pdf";
    if (targetExists) testenv::WriteFile(target, "old contents");
    try {
      TZentaPDFStagedOutput output(W(target));
      output.Stream().WriteString("half of the new file");
      throw std::runtime_error("the job fails half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fs::exists(target), targetExists);
    if (targetExists) {
      EXPECT_EQ(testenv::ReadFile(target), "old contents");
    }
    EXPECT_EQ(FolderNames(dir.Path()).size(), targetExists ? 1u : 0u);
  }
}

TEST(StagedOutputTest, CommitOverAFileInUseIsRefused) {
  testenv::ScratchDir dir;
  const fs::path target = dir / "in-use.pdf";
  testenv::WriteFile(target, "being read");
  const auto input = OpenWideFileStream(W(target), kOpenInput);
  TZentaPDFStagedOutput output(W(target));
  output.Stream().WriteString("replacement");
  EXPECT_THROW(output.Commit(), EFCreateError);
  EXPECT_FALSE(output.Committed());
  EXPECT_EQ(testenv::ReadFile(target), "being read");
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"in-use.pdf"}));
}

TEST(StagedOutputTest, ALinkedTargetIsReplacedWhereTheLinkLeads) {
  testenv::ScratchDir dir;
  fs::create_directory(dir / "real");
  testenv::WriteFile(dir / "real" / "out.pdf", "old");
  fs::create_symlink(dir / "real" / "out.pdf", dir / "link.pdf");
  {
    TZentaPDFStagedOutput output(W(dir / "link.pdf"));
    EXPECT_EQ(PathFromWide(output.TemporaryFileName()).parent_path(), fs::canonical(dir / "real"));
    output.Stream().WriteString("new");
    output.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(testenv::ReadFile(dir / "real" / "out.pdf"), "new");
  EXPECT_EQ(FolderNames(dir / "real"), (std::set<std::string>{"out.pdf"}));
}

TEST(StagedOutputTest, WaitsForTheDiskOnlyWhereItReplacesAFile) {
  testenv::ScratchDir dir;
  fs::create_directory(dir / "real");
  testenv::WriteFile(dir / "real" / "old.pdf", "old");
  fs::permissions(dir / "real" / "old.pdf", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "real" / "old.pdf", dir / "link.pdf");
  fs::create_symlink(dir / "real" / "none.pdf", dir / "dangling.pdf");
  const struct {
    const char* name;
    bool replaces;
  } cases[] = {{"real/old.pdf", true}, {"link.pdf", true}, {"new.pdf", false}, {"dangling.pdf", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TZentaPDFStagedOutput output(W(dir / c.name), TSyncWhenReplacing{});
    EXPECT_EQ(output.SyncsToDisk(), c.replaces);
    output.Stream().WriteString("new");
    output.Commit();
  }
  EXPECT_EQ(testenv::ReadFile(dir / "real" / "old.pdf"), "new");
  EXPECT_EQ(fs::status(dir / "real" / "old.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "new");
}

// A batch lands its outputs together: until Land every target is as it was (new names stay
// free), afterwards each holds its new file, in the order committed, and nothing aside is left.
TEST(StagedOutputBatchTest, OutputsLandTogetherInOrder) {
  testenv::ScratchDir dir;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) testenv::WriteFile(dir / name, "old");
  TStagedOutputBatch batch;
  const auto save = [&](const char* Name, const std::string& Text) {
    TZentaPDFStagedOutput output(W(dir / Name), TSyncWhenReplacing{});
    output.Stream().WriteString(Text);
    output.Commit();
    EXPECT_TRUE(output.Committed());
  };
  {
    const auto collecting = batch.Collect();
    save("a.pdf", "first");
    save("b.pdf", "second");
    save("a.pdf", "third");  // the later output of a name wins
    save("new.pdf", "new");  // replaces nothing, and waits all the same
  }
  save("c.pdf", "outside");  // no longer collected: in place at once
  EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "old");
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "old");
  EXPECT_FALSE(fs::exists(dir / "new.pdf"));
  EXPECT_EQ(testenv::ReadFile(dir / "c.pdf"), "outside");
  EXPECT_EQ(batch.Count(), 4u);
  EXPECT_EQ(FolderNames(dir.Path()).size(), 3u + 4u);  // four outputs wait aside
  const TStagedOutputBatch::TLanding landed = batch.Land();
  EXPECT_EQ(landed.Placed, 4u);
  EXPECT_TRUE(landed.Failed.empty());
  EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "third");
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "second");
  EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "new");
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"a.pdf", "b.pdf", "c.pdf", "new.pdf"}));
  EXPECT_EQ(batch.Count(), 0u);
}

// However many outputs wait, the batch holds a group of open files at most (a split of tens of
// thousands of pieces stays under the limit of open files), and a batch that ends without Land,
// or is discarded, leaves every target as it was.
TEST(StagedOutputBatchTest, ManyOutputsWaitWithFewFilesOpenAndGoWithoutLanding) {
  const auto openFiles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const size_t count = 4 * TStagedOutputBatch::kGroupSize + 3;
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    testenv::ScratchDir dir;
    for (size_t i = 0; i < count; i += 2) testenv::WriteFile(dir / (std::to_string(i) + ".pdf"), "old");
    const auto before = openFiles();
    {
      TStagedOutputBatch batch;
      const auto collecting = batch.Collect();
      for (size_t i = 0; i < count; ++i) {
        TZentaPDFStagedOutput output(W(dir / (std::to_string(i) + ".pdf")), TSyncWhenReplacing{});
        output.Stream().WriteString("new " + std::to_string(i));
        output.Commit();
        EXPECT_LE(openFiles(), before + static_cast<long>(TStagedOutputBatch::kGroupSize));
      }
      EXPECT_EQ(batch.Count(), count);
      if (discard) batch.Discard();
    }
    for (size_t i = 0; i < count; ++i) {
      const fs::path file = dir / (std::to_string(i) + ".pdf");
      if (i % 2 == 0)
        EXPECT_EQ(testenv::ReadFile(file), "old");
      else
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(FolderNames(dir.Path()).size(), (count + 1) / 2);
  }
}

// A target that cannot be replaced when the batch lands (a folder, a file open here) stops the
// landing before any rename: every target is as it was and nothing is left aside.
TEST(StagedOutputBatchTest, ATargetThatCannotBeReplacedLandsNothing) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder);
    testenv::ScratchDir dir;
    testenv::WriteFile(dir / "first.pdf", "old");
    testenv::WriteFile(dir / "late.pdf", "being read");
    TStagedOutputBatch batch;
    {
      const auto collecting = batch.Collect();
      for (const char* name : {"first.pdf", "late.pdf", "new.pdf"}) {
        TZentaPDFStagedOutput output(W(dir / name), TSyncWhenReplacing{});
        output.Stream().WriteString("replacement");
        output.Commit();
      }
    }
    // Changed after its output was committed, before the batch lands.
    std::unique_ptr<TZentaPDFWideFileStream> input;
    if (folder) {
      fs::remove(dir / "late.pdf");
      fs::create_directory(dir / "late.pdf");
    } else {
      input = OpenWideFileStream(W(dir / "late.pdf"), kOpenInput);
    }
    const TStagedOutputBatch::TLanding landed = batch.Land();
    EXPECT_EQ(landed.Placed, 0u);
    EXPECT_EQ(PathFromWide(landed.Failed), dir / "late.pdf");
    EXPECT_EQ(testenv::ReadFile(dir / "first.pdf"), "old");
    if (!folder) {
      EXPECT_EQ(testenv::ReadFile(dir / "late.pdf"), "being read");
    }
    EXPECT_FALSE(fs::exists(dir / "new.pdf"));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"first.pdf", "late.pdf"}));
    EXPECT_EQ(batch.Land().Placed, 0u);  // nothing is left to land
  }
}

// A landing is all or nothing also when the system refuses a rename after every look passed: the
// outputs placed before give way to the files they replaced (the same files, put back by rename),
// new names are free again, a link still leads to its file, and nothing is left aside. Without a
// refusal the same batch lands whole: through the link, each replaced file's mode kept.
TEST(StagedOutputBatchTest, ARenameRefusedOnTheWaySetsEveryTargetBack) {
  const auto isAside = [](const std::string& From) {
    return From.find("/.ZentaPDFOut") != std::string::npos;
  };
  struct Case {
    const char* what;
    const char* failed;  // the target refused, none for a landing that goes through
    int error;
    std::function<bool(const fs::path& Dir, const std::string& From, const std::string& To)> refuses;
  };
  const Case cases[] = {
      {"the file there does not move aside", "c.pdf", EPERM,
       [](const fs::path& Dir, const std::string& From, const std::string&) {
         return From == Dir / "c.pdf";
       }},
      {"the output does not take its name", "c.pdf", EACCES,
       [&](const fs::path& Dir, const std::string& From, const std::string& To) {
         return isAside(From) && To == Dir / "c.pdf";
       }},
      {"a new name is refused", "new.pdf", EXDEV,
       [](const fs::path& Dir, const std::string&, const std::string& To) { return To == Dir / "new.pdf"; }},
      {"nothing is refused", nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::ScratchDir dir;
    fs::create_directory(dir / "real");
    testenv::WriteFile(dir / "a.pdf", "old a");
    testenv::WriteFile(dir / "b.pdf", "old b");
    fs::permissions(dir / "b.pdf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    testenv::WriteFile(dir / "c.pdf", "old c");
    testenv::WriteFile(dir / "real" / "linked.pdf", "old linked");
    fs::create_symlink(dir / "real" / "linked.pdf", dir / "link.pdf");
    const auto inode = [](const fs::path& File) {
      struct stat info {};
      EXPECT_EQ(::lstat(File.c_str(), &info), 0) << File;
      return info.st_ino;
    };
    const std::vector<std::string> names = {"a.pdf", "b.pdf", "c.pdf", "link.pdf", "real/linked.pdf"};
    std::map<std::string, ino_t> inodes;
    for (const std::string& name : names) inodes[name] = inode(dir / name);
    TStagedOutputBatch batch;
    {
      const auto collecting = batch.Collect();
      // a.pdf twice: its first output is replaced in turn, and set back first.
      int made = 0;
      for (const char* name : {"a.pdf", "link.pdf", "a.pdf", "b.pdf", "new.pdf", "c.pdf"}) {
        TZentaPDFStagedOutput output(W(dir / name), TSyncWhenReplacing{});
        output.Stream().WriteString("new " + std::to_string(made++));
        output.Commit();
      }
    }
    const fs::path folder = fs::canonical(dir.Path());
    testenv::ScopedRenameRule rule([&](const std::string& From, const std::string& To) {
      return c.refuses && c.refuses(folder, From, To) ? c.error : 0;
    });
    const TStagedOutputBatch::TLanding landed = batch.Land();
    EXPECT_TRUE(landed.NotRestored.empty());
    if (c.failed == nullptr) {
      EXPECT_EQ(landed.Placed, 6u);
      EXPECT_TRUE(landed.Failed.empty());
      EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "new 2");
      EXPECT_EQ(testenv::ReadFile(dir / "real" / "linked.pdf"), "new 1");
      EXPECT_EQ(fs::status(dir / "b.pdf").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "new 4");
      EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
      EXPECT_EQ(FolderNames(dir.Path()),
                (std::set<std::string>{"a.pdf", "b.pdf", "c.pdf", "link.pdf", "new.pdf", "real"}));
      EXPECT_EQ(FolderNames(dir / "real"), std::set<std::string>{"linked.pdf"});
      continue;
    }
    EXPECT_EQ(landed.Placed, 0u);
    EXPECT_EQ(PathFromWide(landed.Failed), folder / c.failed);
    EXPECT_EQ(landed.SystemError, c.error);
    for (const std::string& name : names) EXPECT_EQ(inode(dir / name), inodes[name]) << name;
    EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "old a");
    EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "old b");
    EXPECT_EQ(testenv::ReadFile(dir / "c.pdf"), "old c");
    EXPECT_EQ(testenv::ReadFile(dir / "real" / "linked.pdf"), "old linked");
    EXPECT_EQ(FolderNames(dir.Path()),
              (std::set<std::string>{"a.pdf", "b.pdf", "c.pdf", "link.pdf", "real"}));
    EXPECT_EQ(FolderNames(dir / "real"), std::set<std::string>{"linked.pdf"});
    EXPECT_EQ(batch.Count(), 0u);
  }
}

// When putting a file back fails too, the landing says which target is not as it was and where
// the file it held is: beside it, whole, under the hidden name given. Every other target is set
// back.
TEST(StagedOutputBatchTest, AFileThatCannotBePutBackIsNamedWithWhereItIs) {
  const auto putBack = [](const std::string& From) {
    return From.find("/.ZentaPDFOld") != std::string::npos;
  };
  struct Case {
    const char* what;
    const char* stranded;  // the target not set back
    const char* holds;     // what it holds then; nullptr: nothing
    std::function<bool(const fs::path& Dir, const std::string& From, const std::string& To)> refuses;
  };
  const Case cases[] = {
      {"an earlier output stays", "a.pdf", "new a.pdf",
       [&](const fs::path& Dir, const std::string& From, const std::string& To) {
         return From == Dir / "c.pdf" || (putBack(From) && To == Dir / "a.pdf");
       }},
      {"the refused target stays empty", "c.pdf", nullptr,
       [&](const fs::path& Dir, const std::string& From, const std::string& To) {
         return To == Dir / "c.pdf" && (putBack(From) || From.find("/.ZentaPDFOut") != std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::ScratchDir dir;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
      testenv::WriteFile(dir / name, std::string("old ") + name);
    TStagedOutputBatch batch;
    {
      const auto collecting = batch.Collect();
      for (const char* name : {"a.pdf", "new.pdf", "b.pdf", "c.pdf"}) {
        TZentaPDFStagedOutput output(W(dir / name), TSyncWhenReplacing{});
        output.Stream().WriteString(std::string("new ") + name);
        output.Commit();
      }
    }
    const fs::path folder = fs::canonical(dir.Path());
    testenv::ScopedRenameRule rule([&](const std::string& From, const std::string& To) {
      return c.refuses(folder, From, To) ? EPERM : 0;
    });
    const TStagedOutputBatch::TLanding landed = batch.Land();
    EXPECT_EQ(landed.Placed, 0u);
    EXPECT_EQ(PathFromWide(landed.Failed), folder / "c.pdf");
    ASSERT_EQ(landed.NotRestored.size(), 1u);
    EXPECT_EQ(PathFromWide(landed.NotRestored[0].Target), folder / c.stranded);
    const fs::path kept = PathFromWide(landed.NotRestored[0].Kept);
    EXPECT_EQ(kept.parent_path(), folder);
    EXPECT_EQ(testenv::ReadFile(kept), std::string("old ") + c.stranded);
    if (c.holds != nullptr) {
      EXPECT_EQ(testenv::ReadFile(dir / c.stranded), c.holds);
    } else {
      EXPECT_FALSE(fs::exists(dir / c.stranded));
    }
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
      if (std::string(name) != c.stranded) {
        EXPECT_EQ(testenv::ReadFile(dir / name), std::string("old ") + name);
      }
    std::set<std::string> left = {"a.pdf", "b.pdf", "c.pdf", kept.filename().string()};
    if (c.holds == nullptr) left.erase(c.stranded);
    EXPECT_EQ(FolderNames(dir.Path()), left);
  }
}

// The file aside is private (0600) from its creation, so that nobody else can open it while it is
// written and keep reading it; complete, it takes the replaced file's mode, or a new file's.
TEST(StagedOutputTest, TheFileAsideIsPrivateUntilComplete) {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "shared.pdf", "old");
  fs::permissions(dir / "shared.pdf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
  const auto modeOf = [](const fs::path& File) {
    struct stat info {};
    EXPECT_EQ(::stat(File.c_str(), &info), 0) << File;
    return info.st_mode & 07777;
  };
  const struct {
    const char* name;
    mode_t complete;
  } cases[] = {{"shared.pdf", 0644}, {"new.pdf", 0666 & ~mask}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool batched : {false, true}) {
      TStagedOutputBatch batch;
      TZentaPDFStagedOutput output(W(dir / c.name), TSyncWhenReplacing{});
      const fs::path aside = PathFromWide(output.TemporaryFileName());
      output.Stream().WriteString("new");
      EXPECT_EQ(modeOf(aside), 0600u);
      if (batched) {
        const auto collecting = batch.Collect();
        output.Commit();
        EXPECT_EQ(modeOf(aside), c.complete);  // complete, waiting to land
        EXPECT_EQ(batch.Land().Placed, 1u);
      } else {
        output.Commit();
      }
      EXPECT_EQ(modeOf(dir / c.name), c.complete);
    }
  }
}

TEST(StagedOutputTest, MissingFolderFailsBeforeAnythingIsWritten) {
  testenv::ScratchDir dir;
  EXPECT_THROW(TZentaPDFStagedOutput(W(dir / "no-folder" / "out.pdf")), EFCreateError);
  EXPECT_THROW(TZentaPDFStagedOutput(u""), EFCreateError);
  EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

}  // namespace
}  // namespace zenta
