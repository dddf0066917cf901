// The split job over the engine: every N pages, a range extracted, a range removed, a protected
// source, the same-name modes, and a cancel in a long split; checked by qpdf and poppler.
#include "app/core/SplitJob.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/wrapper/TPDFLibrary.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using pdforacle::RunExpecting;

struct Recorder {
  std::vector<std::string> messages;
  std::vector<std::string> asked;
  bool answer = true;
  JobHooks Hooks(std::function<bool()> Cancelled = {}) {
    JobHooks hooks;
    hooks.cancelled = std::move(Cancelled);
    hooks.message = [this](const std::string&, const std::string& Text) { messages.push_back(Text); };
    return hooks;
  }
};

class SplitJobTest : public ::testing::Test {
 protected:
  SplitJobTest() : FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "out");
  }
  NamingContext Naming(int Mode, Recorder* Questions = nullptr) const {
    NamingContext naming;
    naming.savePath = (FDir / "out").string();
    naming.sameNameMode = Mode;
    naming.defaultOutputFolder = (FDir / "out").string() + "/";
    naming.now = [] {
      std::tm when{};
      when.tm_year = 124;
      when.tm_mday = 1;
      return when;
    };
    naming.confirmOverwrite = [Questions](const std::string& File) {
      Questions->asked.push_back(File);
      return Questions->answer;
    };
    return naming;
  }
  FinishSettings Finish() const {
    FinishSettings finish;
    finish.values.addInfo = true;
    finish.values.title = "Split Title";
    finish.values.addWatermark = finish.values.textWatermark = true;
    finish.values.watermarkText = "STAMP";
    finish.values.font = {"DejaVu Sans", 24, 0, 1, 0};
    finish.topInches = 1;
    return finish;
  }
  std::string Out(const std::string& Name) const { return (FDir / "out" / Name).string(); }
  void ExpectNothingAside() const {
    for (const auto& entry : fs::directory_iterator(FDir / "out"))
      EXPECT_NE(entry.path().filename().string().rfind(".Folivane", 0), 0u) << entry.path();
    for (const auto& entry : fs::recursive_directory_iterator(FDir / "runtime"))
      EXPECT_TRUE(entry.is_directory()) << entry.path();
  }

  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FRuntime;
  TPDFLibrary FLibrary;
};

std::vector<std::string> Texts(const std::string& File) { return pdforacle::PageTexts(File); }

TEST_F(SplitJobTest, EveryTwoPagesExtractAndRemove) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfinfo");
  pdffixture::WritePdf({.name = "Src", .pages = 5}, FDir / "a.pdf");
  const std::string source = (FDir / "a.pdf").string();
  Recorder recorder;
  std::vector<std::string> outputs;
  ASSERT_EQ(
      RunSplitJob(FLibrary,
                  {.source = source, .password = {}, .mode = SplitMode::Every, .everyPages = 2, .ranges = {}},
                  Naming(0), Finish(), recorder.Hooks(), &outputs),
      JobOutcome::Done);
  EXPECT_EQ(outputs, (std::vector<std::string>{Out("a_1-2.pdf"), Out("a_3-4.pdf"), Out("a_5-5.pdf")}));
  const std::vector<std::vector<int>> pages = {{1, 2}, {3, 4}, {5}};
  for (size_t k = 0; k < outputs.size(); ++k) {
    EXPECT_TRUE(pdforacle::QpdfCheck(outputs[k]).ok);
    const auto texts = Texts(outputs[k]);
    ASSERT_EQ(texts.size(), pages[k].size());
    for (size_t p = 0; p < texts.size(); ++p) {
      EXPECT_NE(texts[p].find("Src p" + std::to_string(pages[k][p])), std::string::npos) << texts[p];
      EXPECT_NE(texts[p].find("STAMP"), std::string::npos) << texts[p];
    }
    EXPECT_NE(RunExpecting({"pdfinfo", outputs[k]}, {0}).out.find("Split Title"), std::string::npos);
  }

  outputs.clear();
  ASSERT_EQ(RunSplitJob(FLibrary,
                        {.source = source, .password = {}, .mode = SplitMode::Extract, .ranges = {{2, 4}}},
                        Naming(0), Finish(), recorder.Hooks(), &outputs),
            JobOutcome::Done);
  ASSERT_EQ(outputs.size(), 1u);
  auto texts = Texts(outputs[0]);
  ASSERT_EQ(texts.size(), 3u);
  for (int p = 0; p < 3; ++p) EXPECT_NE(texts[p].find("Src p" + std::to_string(p + 2)), std::string::npos);
  fs::remove(outputs[0]);

  outputs.clear();
  ASSERT_EQ(
      RunSplitJob(FLibrary, {.source = source, .password = {}, .mode = SplitMode::Remove, .ranges = {{2, 3}}},
                  Naming(0), Finish(), recorder.Hooks(), &outputs),
      JobOutcome::Done);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_TRUE(pdforacle::QpdfCheck(outputs[0]).ok);
  texts = Texts(outputs[0]);
  ASSERT_EQ(texts.size(), 3u);
  const char* kept[] = {"Src p1", "Src p4", "Src p5"};
  for (int p = 0; p < 3; ++p) EXPECT_NE(texts[p].find(kept[p]), std::string::npos) << texts[p];
  const std::string all = RunExpecting({"pdftotext", outputs[0], "-"}, {0}).out;
  EXPECT_EQ(all.find("Src p2"), std::string::npos);
  EXPECT_EQ(all.find("Src p3"), std::string::npos);
  EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front();
  ExpectNothingAside();
}

TEST_F(SplitJobTest, AProtectedSourceGivesFinishedOutputs) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Sec", .pages = 3}, FDir / "plain.pdf");
  RunExpecting({"qpdf", "--encrypt", "open", "own", "128", "--use-aes=y", "--", (FDir / "plain.pdf").string(),
                (FDir / "s.pdf").string()},
               {0});
  const std::string before = testenv::ReadFile(FDir / "s.pdf");
  Recorder recorder;
  std::vector<std::string> outputs;
  ASSERT_EQ(RunSplitJob(FLibrary,
                        {.source = (FDir / "s.pdf").string(),
                         .password = "open",
                         .mode = SplitMode::Every,
                         .everyPages = 2,
                         .ranges = {}},
                        Naming(0), Finish(), recorder.Hooks(), &outputs),
            JobOutcome::Done)
      << (recorder.messages.empty() ? "" : recorder.messages.front());
  ASSERT_EQ(outputs.size(), 2u);
  for (const std::string& out : outputs) {
    EXPECT_TRUE(pdforacle::QpdfCheck(out).ok);
    for (const std::string& text : Texts(out)) EXPECT_NE(text.find("STAMP"), std::string::npos);
  }
  EXPECT_EQ(testenv::ReadFile(FDir / "s.pdf"), before);
  ExpectNothingAside();
}

TEST_F(SplitJobTest, SameNameModes) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 2}, FDir / "a.pdf");
  const SplitRequest every{.source = (FDir / "a.pdf").string(),
                           .password = {},
                           .mode = SplitMode::Every,
                           .everyPages = 1,
                           .ranges = {}};
  FinishSettings plain;
  Recorder recorder;
  ASSERT_EQ(RunSplitJob(FLibrary, every, Naming(0), plain, recorder.Hooks()), JobOutcome::Done);
  testenv::WriteFile(Out("a_1-1.pdf"), "older");
  {
    std::vector<std::string> outputs;
    ASSERT_EQ(RunSplitJob(FLibrary, every, Naming(1), plain, recorder.Hooks(), &outputs), JobOutcome::Done);
    EXPECT_EQ(outputs, (std::vector<std::string>{Out("a_1-1_1.pdf"), Out("a_2-2_1.pdf")}));
    EXPECT_EQ(testenv::ReadFile(Out("a_1-1.pdf")), "older");
  }
  {
    Recorder questions;
    questions.answer = true;
    ASSERT_EQ(RunSplitJob(FLibrary, every, Naming(2, &questions), plain, questions.Hooks()),
              JobOutcome::Done);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{Out("a_1-1.pdf"), Out("a_2-2.pdf")}));
    EXPECT_EQ(pdforacle::PageCount(Out("a_1-1.pdf")), 1);
  }
  {
    testenv::WriteFile(Out("a_1-1.pdf"), "older");
    Recorder questions;
    questions.answer = false;
    EXPECT_EQ(RunSplitJob(FLibrary, every, Naming(2, &questions), plain, questions.Hooks()),
              JobOutcome::Stopped);
    EXPECT_EQ(questions.asked, std::vector<std::string>{Out("a_1-1.pdf")});
    EXPECT_EQ(questions.messages, std::vector<std::string>{"file path is invalid"});
    EXPECT_EQ(testenv::ReadFile(Out("a_1-1.pdf")), "older");
  }
  {
    Recorder none;
    ASSERT_EQ(RunSplitJob(FLibrary, every, Naming(0), plain, none.Hooks()), JobOutcome::Done);
    EXPECT_TRUE(none.asked.empty());
    EXPECT_EQ(pdforacle::PageCount(Out("a_1-1.pdf")), 1);
  }
  ExpectNothingAside();
}

TEST_F(SplitJobTest, FailuresAndCancel) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::LabelledPages(FDir / "big.pdf", 2000);
  const std::string source = (FDir / "big.pdf").string();
  int asked = 0;
  Recorder recorder;
  std::vector<std::string> outputs;
  EXPECT_EQ(
      RunSplitJob(FLibrary,
                  {.source = source, .password = {}, .mode = SplitMode::Every, .everyPages = 1, .ranges = {}},
                  Naming(0), FinishSettings(), recorder.Hooks([&] { return ++asked > 12; }), &outputs),
      JobOutcome::Cancelled);
  EXPECT_FALSE(outputs.empty());
  EXPECT_LT(outputs.size(), 20u);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(FDir / "out")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, outputs.size());  // finished outputs stay, the one being written is gone
  for (const std::string& out : outputs) EXPECT_TRUE(pdforacle::QpdfCheck(out).ok);
  EXPECT_TRUE(recorder.messages.empty());

  // The output is the source.
  NamingContext self = Naming(0);
  self.savePath = source;
  EXPECT_EQ(RunSplitJob(FLibrary,
                        {.source = source, .password = {}, .mode = SplitMode::Extract, .ranges = {{1, 1}}},
                        self, FinishSettings(), recorder.Hooks()),
            JobOutcome::Stopped);
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_NE(recorder.messages[0].find("is the source file"), std::string::npos);
  // A range beyond the pages: the extraction fails with its message.
  recorder.messages.clear();
  EXPECT_EQ(
      RunSplitJob(FLibrary,
                  {.source = source, .password = {}, .mode = SplitMode::Extract, .ranges = {{3000, 3001}}},
                  Naming(1), FinishSettings(), recorder.Hooks()),
      JobOutcome::Stopped);
  EXPECT_EQ(recorder.messages,
            std::vector<std::string>{"split file \"" + source + "\" failed, an internal exception occured!"});
  ExpectNothingAside();
}

TEST(SplitJobRanges, RangeListText) {
  struct Case {
    std::vector<PageRange> ranges;
    std::string text;
  };
  const Case cases[] = {
      {{{3, 3}}, "3"},
      {{{2, 4}}, "2-4"},
      {{{1, 1}, {3, 5}, {7, 7}}, "1,3-5,7"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeListText(c.ranges), c.text);
}

}  // namespace
}  // namespace folivane
