// The delete mode never writes a file without pages: the rule counts what its ranges leave, one
// range after another, and the split job refuses before writing anything.
#include "app/core/PageRemoval.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/wrapper/TPDFLibrary.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

TEST(PageRemovalTest, PagesLeftCountsEachRangeInWhatTheOnesBeforeLeft) {
  struct Case {
    std::vector<PageRange> ranges;
    int pages;
    int left;
  };
  const Case cases[] = {
      {{{1, 3}}, 3, 0},          // every page at once
      {{{1, 9}}, 3, 0},          // beyond the last page
      {{{1, 2}, {1, 1}}, 3, 0},  // piece by piece: page 3 is page 1 after the first row
      {{{3, 3}, {1, 2}}, 3, 0},  // the last first
      {{{2, 3}}, 3, 1},          // the window's usual case
      {{{1, 2}, {3, 3}}, 3, 1},  // row 2 names a page the first row moved away
      {{{0, 3}}, 3, 3},          // rows the delete mode passes over
      {{{3, 1}}, 3, 3},         {{}, 3, 3}, {{{1, 1}}, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PagesLeftAfterRemoval(c.ranges, c.pages), c.left) << c.pages;
  EXPECT_NE(RemovalProblem("a.pdf", {{1, 3}}, 3), "");
  EXPECT_EQ(RemovalProblem("a.pdf", {{2, 3}}, 3), "");
}

TEST(PageRemovalTest, TheSplitJobRefusesToDeleteEveryPage) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.Path().string());
  pdffixture::WritePdf({.name = "Page", .pages = 3}, dir / "in.pdf");
  fs::create_directories(dir / "out");
  NamingContext naming;
  naming.savePath = (dir / "out").string();
  naming.sameNameMode = kSameNameOverwrite;
  naming.now = [] { return std::tm{}; };
  std::vector<std::string> messages;
  JobHooks hooks;
  hooks.message = [&](const std::string&, const std::string& Text) { messages.push_back(Text); };
  TPDFLibrary library;
  for (const std::vector<PageRange>& ranges : {std::vector<PageRange>{{1, 3}}, {{1, 2}, {1, 1}}}) {
    messages.clear();
    const SplitRequest request{.source = (dir / "in.pdf").string(),
                               .password = {},
                               .mode = SplitMode::Remove,
                               .everyPages = 1,
                               .ranges = ranges};
    EXPECT_EQ(RunSplitJob(library, request, naming, FinishSettings(), hooks), JobOutcome::Stopped);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("without pages"), std::string::npos) << messages[0];
    EXPECT_TRUE(fs::is_empty(dir / "out"));
  }
}

}  // namespace
}  // namespace folivane
