// The layer that keeps outputs from destroying files: the check that an output names an input,
// and the output written aside and renamed over its target only when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/io/OutputPathChecks.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/api/ApiTestSupport.h"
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

// A batch puts replacing outputs in place a group at a time: until then each target is the old
// file whole; afterwards the new one, in the order committed, and nothing aside is left.
TEST(StagedOutputBatchTest, ReplacingOutputsArePlacedInOrderWhenTheBatchFinishes) {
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
    save("new.pdf", "new");  // replaces nothing: in place at once
  }
  save("c.pdf", "outside");  // no longer collected: in place at once
  EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "old");
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "old");
  EXPECT_EQ(testenv::ReadFile(dir / "c.pdf"), "outside");
  EXPECT_EQ(testenv::ReadFile(dir / "new.pdf"), "new");
  EXPECT_EQ(FolderNames(dir.Path()).size(), 4u + 3u);  // three outputs wait aside
  EXPECT_TRUE(batch.Finish().empty());
  EXPECT_EQ(testenv::ReadFile(dir / "a.pdf"), "third");
  EXPECT_EQ(testenv::ReadFile(dir / "b.pdf"), "second");
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"a.pdf", "b.pdf", "c.pdf", "new.pdf"}));
}

TEST(StagedOutputBatchTest, AFullGroupIsPlacedAndTheRestWhenTheBatchEnds) {
  testenv::ScratchDir dir;
  const size_t count = TStagedOutputBatch::kGroupSize + 3;
  for (size_t i = 0; i < count; ++i) testenv::WriteFile(dir / (std::to_string(i) + ".pdf"), "old");
  {
    TStagedOutputBatch batch;
    const auto collecting = batch.Collect();
    for (size_t i = 0; i < count; ++i) {
      TZentaPDFStagedOutput output(W(dir / (std::to_string(i) + ".pdf")), TSyncWhenReplacing{});
      output.Stream().WriteString("new " + std::to_string(i));
      output.Commit();
    }
    EXPECT_EQ(testenv::ReadFile(dir / "0.pdf"), "new 0");
    EXPECT_EQ(testenv::ReadFile(dir / (std::to_string(count - 1) + ".pdf")), "old");
  }
  for (size_t i = 0; i < count; ++i)
    EXPECT_EQ(testenv::ReadFile(dir / (std::to_string(i) + ".pdf")), "new " + std::to_string(i));
  EXPECT_EQ(FolderNames(dir.Path()).size(), count);
}

TEST(StagedOutputBatchTest, AnOutputThatCannotBePlacedIsReportedAndItsTargetKept) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "in-use.pdf", "being read");
  testenv::WriteFile(dir / "free.pdf", "old");
  TStagedOutputBatch batch;
  {
    const auto collecting = batch.Collect();
    for (const char* name : {"in-use.pdf", "free.pdf"}) {
      TZentaPDFStagedOutput output(W(dir / name), TSyncWhenReplacing{});
      output.Stream().WriteString("replacement");
      output.Commit();
    }
  }
  // Opened after its output was committed, before the batch placed it.
  const auto input = OpenWideFileStream(W(dir / "in-use.pdf"), kOpenInput);
  const std::vector<WideString> failed = batch.Finish();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(PathFromWide(failed[0]), dir / "in-use.pdf");
  EXPECT_EQ(testenv::ReadFile(dir / "in-use.pdf"), "being read");
  EXPECT_EQ(testenv::ReadFile(dir / "free.pdf"), "replacement");
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"free.pdf", "in-use.pdf"}));
  EXPECT_TRUE(batch.Finish().empty());  // reported once
}

TEST(StagedOutputTest, MissingFolderFailsBeforeAnythingIsWritten) {
  testenv::ScratchDir dir;
  EXPECT_THROW(TZentaPDFStagedOutput(W(dir / "no-folder" / "out.pdf")), EFCreateError);
  EXPECT_THROW(TZentaPDFStagedOutput(u""), EFCreateError);
  EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

}  // namespace
}  // namespace zenta
