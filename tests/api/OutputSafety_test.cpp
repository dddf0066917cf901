// The layer that keeps outputs from destroying files: the check that an output names an input,
// and the output written aside and renamed over its target only when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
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

// The roads a landing takes, by what the file system lacks: the rule gives each step the error
// such a file system (or a sandbox, or an old kernel) gives it, else 0.
struct LandingRoad {
  const char* what;
  int (*lacks)(const testenv::NameStep& Step);
  bool swaps;  // the output and the file replaced change places
  bool links;  // the file replaced gets a second name (else, without a swap, a copy)
};
const LandingRoad kRoads[] = {
    {"a swap of the two names", [](const testenv::NameStep&) { return 0; }, true, false},
    {"no swap: a second name",
     [](const testenv::NameStep& Step) { return Step.flags & RENAME_EXCHANGE ? EINVAL : 0; }, false, true},
    {"a sandbox refuses the swap",
     [](const testenv::NameStep& Step) { return Step.flags & RENAME_EXCHANGE ? EPERM : 0; }, false, true},
    {"a kernel without renameat2", [](const testenv::NameStep& Step) { return Step.flags != 0 ? ENOSYS : 0; },
     false, true},
    {"no swap and no hard links: a copy",
     [](const testenv::NameStep& Step) {
       return Step.flags & RENAME_EXCHANGE ? EINVAL : Step.link ? EPERM : 0;
     },
     false, false},
};

std::string Text(const char* Prefix, const std::string& Name) { return std::string(Prefix) + Name; }

// A landing is all or nothing also when the system refuses a step after every look passed: the
// outputs placed before give way to the files they replaced (the same files where the road keeps
// them by name, the same bytes and mode where it copies them), new names are free again, a link
// still leads to its file, and nothing is left aside. Without a refusal the same batch lands whole:
// through the link, each replaced file's mode kept.
TEST(StagedOutputBatchTest, AStepRefusedOnTheWaySetsEveryTargetBack) {
  struct Case {
    const char* what;
    const char* failed;  // the target refused, none for a landing that goes through
    int error;
    std::function<bool(const fs::path& Dir, const testenv::NameStep& Step)> refuses;
    bool needsLinks = false;        // only where the road gives the file replaced a second name
    const char* appears = nullptr;  // a name another program takes when the first step naming it comes
  };
  const Case cases[] = {
      {"the output does not take its name", "c.pdf", EACCES,
       [](const fs::path& Dir, const testenv::NameStep& Step) { return Step.to == Dir / "c.pdf"; }},
      {"the file there gets no second name", "c.pdf", EACCES,
       [](const fs::path& Dir, const testenv::NameStep& Step) {
         return Step.link && Step.from == Dir / "c.pdf";
       },
       true},
      {"a new name is refused", "new.pdf", EXDEV,
       [](const fs::path& Dir, const testenv::NameStep& Step) { return Step.to == Dir / "new.pdf"; }},
      {"a new name is taken on the way", "new.pdf", EEXIST, nullptr, false, "new.pdf"},
      {"nothing is refused", nullptr, 0, nullptr},
  };
  for (const LandingRoad& road : kRoads)
    for (const Case& c : cases) {
      if (c.needsLinks && !road.links) continue;
      SCOPED_TRACE(std::string(road.what) + ": " + c.what);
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
      testenv::ScopedRenameRule rule([&](const testenv::NameStep& Step) {
        if (c.appears != nullptr && Step.to == folder / c.appears && !fs::exists(folder / c.appears))
          testenv::WriteFile(folder / c.appears, "foreign");
        if (const int lacking = road.lacks(Step); lacking != 0) return lacking;
        return c.refuses && c.refuses(folder, Step) ? c.error : 0;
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
      // A copy put back is a file of its own; every other road gives back the very file.
      if (road.swaps || road.links) {
        for (const std::string& name : names) EXPECT_EQ(inode(dir / name), inodes[name]) << name;
      }
      EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "old a");
      EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "old b");
      EXPECT_EQ(fs::status(dir / "b.pdf").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      EXPECT_EQ(testenv::ReadFile(dir / "c.pdf"), "old c");
      EXPECT_EQ(testenv::ReadFile(dir / "real" / "linked.pdf"), "old linked");
      EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
      std::set<std::string> left = {"a.pdf", "b.pdf", "c.pdf", "link.pdf", "real"};
      if (c.appears != nullptr) {
        EXPECT_EQ(testenv::ReadFile(dir / c.appears), "foreign");
        left.insert(c.appears);
      }
      EXPECT_EQ(FolderNames(dir.Path()), left);
      EXPECT_EQ(FolderNames(dir / "real"), std::set<std::string>{"linked.pdf"});
      EXPECT_EQ(batch.Count(), 0u);
    }
}

// No step of a landing, nor of its taking back, leaves the name of a file it replaces empty: after
// every rename and link the system made, each such target is there.
TEST(StagedOutputBatchTest, NoStepLeavesAReplacedTargetEmpty) {
  const std::vector<std::string> replaced = {"a.pdf", "b.pdf", "c.pdf"};
  for (const LandingRoad& road : kRoads)
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(road.what) + (refused ? ", taken back" : ""));
      testenv::ScratchDir dir;
      for (const std::string& name : replaced) testenv::WriteFile(dir / name, Text("old ", name));
      TStagedOutputBatch batch;
      {
        const auto collecting = batch.Collect();
        // A name twice, replaced and new: the later output replaces the earlier in turn.
        for (const char* name : {"a.pdf", "new.pdf", "b.pdf", "a.pdf", "new.pdf", "c.pdf"}) {
          TZentaPDFStagedOutput output(W(dir / name), TSyncWhenReplacing{});
          output.Stream().WriteString(Text("new ", name));
          output.Commit();
        }
      }
      const fs::path folder = fs::canonical(dir.Path());
      std::vector<std::string> empty;
      int swaps = 0;
      int links = 0;
      testenv::ScopedRenameRule rule(
          [&](const testenv::NameStep& Step) {
            if (const int lacking = road.lacks(Step); lacking != 0) return lacking;
            return refused && Step.to == folder / "c.pdf" ? EACCES : 0;
          },
          [&](const testenv::NameStep& Step, int Error) {
            if (Error == 0) {
              swaps += (Step.flags & RENAME_EXCHANGE) != 0;
              links += Step.link;
            }
            for (const std::string& name : replaced)
              if (struct stat info{}; ::lstat((folder / name).c_str(), &info) != 0)
                empty.push_back(name + " after " + Step.from + " -> " + Step.to);
          });
      const TStagedOutputBatch::TLanding landed = batch.Land();
      EXPECT_TRUE(empty.empty()) << empty.front();
      EXPECT_EQ(swaps > 0, road.swaps);
      EXPECT_EQ(links > 0, road.links);
      EXPECT_EQ(landed.Placed, refused ? 0u : 6u);
      EXPECT_TRUE(landed.NotRestored.empty());
      for (const std::string& name : replaced)
        EXPECT_EQ(testenv::ReadFile(dir / name), Text(refused ? "old " : "new ", name));
      std::set<std::string> left(replaced.begin(), replaced.end());
      if (!refused) {
        EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "new new.pdf");
        left.insert("new.pdf");
      }
      EXPECT_EQ(FolderNames(dir.Path()), left);
    }
}

// A landing stopped after any number of its steps (a crash, a kill, a power loss) leaves every
// target whole: the old file or the new one, a new name holds its file or is free, and until the
// landing is done every old file is still there, at its target or beside it under a hidden name.
// Each landing runs in a child that ends at its step k.
TEST(StagedOutputBatchTest, AStopAfterAnyStepLeavesEveryTargetWhole) {
  ASSERT_EQ(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()), 1)
      << "a forked child would find the locks of other threads held";
  constexpr int kLanded = 0;
  constexpr int kStopped = 3;
  constexpr int kFailed = 4;
  const std::vector<std::string> replaced = {"a.pdf", "b.pdf", "c.pdf"};
  for (const LandingRoad& road : kRoads) {
    SCOPED_TRACE(road.what);
    int stopAt = 0;
    for (;; ++stopAt) {
      SCOPED_TRACE(stopAt);
      ASSERT_LT(stopAt, 100) << "the landing never ends";
      testenv::ScratchDir dir;
      for (const std::string& name : replaced) testenv::WriteFile(dir / name, Text("old ", name));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int status = kFailed;
        try {
          TStagedOutputBatch batch;
          {
            const auto collecting = batch.Collect();
            for (const char* name : {"a.pdf", "new.pdf", "b.pdf", "c.pdf"}) {
              TZentaPDFStagedOutput output(W(dir / name), false);
              output.Stream().WriteString(Text("new ", name));
              output.Commit();
            }
          }
          int steps = 0;
          testenv::ScopedRenameRule rule([&](const testenv::NameStep& Step) {
            if (steps++ == stopAt) ::_exit(kStopped);
            return road.lacks(Step);
          });
          if (batch.Land().Failed.empty()) status = kLanded;
        } catch (...) {
        }
        ::_exit(status);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const int ended = WEXITSTATUS(status);
      ASSERT_TRUE(ended == kLanded || ended == kStopped) << ended;
      std::multiset<std::string> hidden;
      for (const std::string& name : FolderNames(dir.Path()))
        if (name[0] == '.') hidden.insert(testenv::ReadFile(dir / name));
      for (const std::string& name : replaced) {
        if (!fs::exists(dir / name)) {
          ADD_FAILURE() << name << " is missing";
          continue;
        }
        const std::string holds = testenv::ReadFile(dir / name);
        EXPECT_TRUE(holds == Text("old ", name) || holds == Text("new ", name)) << name << ": " << holds;
        if (ended == kStopped && holds != Text("old ", name)) {
          EXPECT_EQ(hidden.count(Text("old ", name)), 1u) << name;
        }
      }
      if (fs::exists(dir / "new.pdf")) {
        EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "new new.pdf");
      }
      if (ended == kLanded) {
        for (const std::string& name : replaced) EXPECT_EQ(testenv::ReadFile(dir / name), Text("new ", name));
        EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"a.pdf", "b.pdf", "c.pdf", "new.pdf"}));
        break;
      }
    }
    EXPECT_GE(stopAt, 4);  // a step at least for each output
  }
}

// A put-back never replaces a name something else took since the output was placed: what took it
// stays, and where that name held a file of the user's, the landing says where the file is kept,
// whole, under a hidden name beside it. A put-back the system refuses is named the same way. Every
// other target is set back.
TEST(StagedOutputBatchTest, ATargetNotSetBackIsNamedWithWhereItsFileIs) {
  struct Case {
    const char* what;
    const char* taken;     // the name another program takes when c.pdf's step comes, if any
    const char* stranded;  // the target not set back, if any
    bool putBackRefused;
  };
  const Case cases[] = {
      {"the put-back is refused", nullptr, "a.pdf", true},
      {"another program takes a replaced name", "a.pdf", "a.pdf", false},
      {"another program takes a new name", "new.pdf", nullptr, false},
  };
  for (const LandingRoad& road : kRoads)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(road.what) + ": " + c.what);
      testenv::ScratchDir dir;
      for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) testenv::WriteFile(dir / name, Text("old ", name));
      if (c.taken != nullptr) testenv::WriteFile(dir / "foreign.tmp", "foreign");
      TStagedOutputBatch batch;
      {
        const auto collecting = batch.Collect();
        for (const char* name : {"a.pdf", "new.pdf", "b.pdf", "c.pdf"}) {
          TZentaPDFStagedOutput output(W(dir / name), TSyncWhenReplacing{});
          output.Stream().WriteString(Text("new ", name));
          output.Commit();
        }
      }
      const fs::path folder = fs::canonical(dir.Path());
      int stepsToA = 0;
      testenv::ScopedRenameRule rule([&](const testenv::NameStep& Step) {
        if (const int lacking = road.lacks(Step); lacking != 0) return lacking;
        if (Step.to == folder / "c.pdf") {
          // Once: a refused swap (EPERM) is tried again by a second name.
          if (c.taken != nullptr && fs::exists(folder / "foreign.tmp")) {
            EXPECT_EQ(::rename((folder / "foreign.tmp").c_str(), (folder / c.taken).c_str()), 0);
          }
          return EPERM;
        }
        return Step.to == folder / "a.pdf" && ++stepsToA == 2 && c.putBackRefused ? EPERM : 0;
      });
      const TStagedOutputBatch::TLanding landed = batch.Land();
      EXPECT_EQ(landed.Placed, 0u);
      EXPECT_EQ(PathFromWide(landed.Failed), folder / "c.pdf");
      EXPECT_EQ(landed.SystemError, EPERM);
      std::set<std::string> left = {"a.pdf", "b.pdf", "c.pdf"};
      if (c.taken != nullptr) {
        left.insert(c.taken);
        EXPECT_EQ(testenv::ReadFile(dir / c.taken), "foreign");
      }
      for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        if (c.stranded == nullptr || std::string(name) != c.stranded) {
          EXPECT_EQ(testenv::ReadFile(dir / name), Text("old ", name));
        }
      if (c.stranded == nullptr) {
        EXPECT_TRUE(landed.NotRestored.empty());
        EXPECT_EQ(FolderNames(dir.Path()), left);
        continue;
      }
      ASSERT_EQ(landed.NotRestored.size(), 1u);
      EXPECT_EQ(PathFromWide(landed.NotRestored[0].Target), folder / c.stranded);
      const fs::path kept = PathFromWide(landed.NotRestored[0].Kept);
      EXPECT_EQ(kept.parent_path(), folder);
      EXPECT_EQ(kept.filename().string()[0], '.');
      EXPECT_EQ(testenv::ReadFile(kept), Text("old ", c.stranded));
      if (c.putBackRefused) {
        EXPECT_EQ(testenv::ReadFile(dir / c.stranded), Text("new ", c.stranded));
      }
      left.insert(kept.filename().string());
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
