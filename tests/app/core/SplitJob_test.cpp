// The split job over the engine: every N pages, a range extracted, a range removed, a protected
// source, the same-name modes, and a cancel in a long split; checked by qpdf and poppler.
#include "app/core/SplitJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>

#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/app/core/OpenToOthers.h"
#include "tests/app/core/SavedOutputs.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/RenameFault.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using pdforacle::RunExpecting;
using pdforacle::RunTool;
using savedoutputs::EncryptionOf;
using savedoutputs::PacketOf;
using savedoutputs::PDFDateNow;

// Collects what a split job reports: each message text, each file the overwrite question named,
// and the answer given to that question. The hooks capture this, so a Recorder must outlive every
// run that uses its hooks.
struct Recorder {
  std::vector<std::string> messages;
  std::vector<std::string> asked;
  bool answer = true;
  // The cancel check is passed through as given. An empty function is the default, for runs that
  // the test never cancels.
  JobHooks Hooks(std::function<bool()> Cancelled = {}) {
    JobHooks hooks;
    hooks.cancelled = std::move(Cancelled);
    hooks.message = [this](const std::string&, const std::string& Text) { messages.push_back(Text); };
    return hooks;
  }
};

// Every test gets its own scratch folder with an "out" folder for outputs and a "runtime" folder
// that XDG_RUNTIME_DIR points to; ExpectNothingAside inspects both.
class SplitJobTest : public ::testing::Test {
 protected:
  // FRuntime's initializer reads FDir, so FDir must stay declared before FRuntime; members are
  // built in declaration order.
  SplitJobTest() : FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "out");
  }
  // Sends outputs to "out" under same-name mode Mode. The overwrite question dereferences
  // Questions, so a Recorder must be passed whenever the mode can ask.
  NamingContext Naming(int Mode, Recorder* Questions = nullptr) const {
    NamingContext naming;
    naming.savePath = (FDir / "out").string();
    naming.sameNameMode = Mode;
    naming.defaultOutputFolder = (FDir / "out").string() + "/";
    // A fixed clock, so nothing the job derives from the time varies between runs.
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
  // Asks the finishing for a title, a text watermark and a one-inch top offset, so outputs take
  // the finishing path and each page can be checked for "STAMP".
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
  // Nothing hidden in the output folder, no plain copy in the run's folder.
  void ExpectNothingAside() const {
    for (const auto& entry : fs::directory_iterator(FDir / "out"))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    for (const auto& entry : fs::recursive_directory_iterator(FDir / "runtime"))
      EXPECT_TRUE(entry.is_directory()) << entry.path();
  }

  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FRuntime;
  TPDFLibrary FLibrary;
};

std::vector<std::string> Texts(const std::string& File) { return pdforacle::PageTexts(File); }

// Every 2 pages over 5 gives two full pieces and a one-page last piece. The same source is then
// extracted and removed by range, checking page text, the stamp and the title.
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
  // Each output name is the source's stem, an underscore and the piece's first and last page, so
  // the short last piece is a_5-5.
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
  // The whole text of the removed output is searched too, so no trace of pages 2 and 3 survives on
  // any page.
  const std::string all = RunExpecting({"pdftotext", outputs[0], "-"}, {0}).out;
  EXPECT_EQ(all.find("Src p2"), std::string::npos);
  EXPECT_EQ(all.find("Src p3"), std::string::npos);
  EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front();
  ExpectNothingAside();
}

// No piece of a protected source is ever written plain: every output keeps the source's
// protection (strength, both passwords, permissions) and is finished all the same, unless the
// settings protect it anew, whose protection then replaces the source's.
TEST_F(SplitJobTest, AProtectedSourceKeepsItsProtectionInEveryOutput) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Sec", .pages = 5}, FDir / "plain.pdf");
  // Each case encrypts the plain source its own way, and the mode changes per case. The range
  // {2,3} serves Extract and Remove, and everyPages 2 gives Every three pieces from five pages.
  struct Case {
    const char* name;
    std::vector<std::string> encrypt;  // qpdf's --encrypt arguments
    SplitMode mode;
    bool settingsProtect;
  };
  const Case cases[] = {
      {"aes256", {"open", "own", "256", "--print=none"}, SplitMode::Every, false},
      {"aes128", {"open", "own", "128", "--use-aes=y", "--extract=n"}, SplitMode::Extract, false},
      {"rc4", {"open", "own", "128", "--use-aes=n"}, SplitMode::Remove, false},
      {"replaced", {"open", "own", "256"}, SplitMode::Every, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = (FDir / (std::string(c.name) + ".pdf")).string();
    // --allow-weak-crypto lets qpdf write the RC4 case.
    std::vector<std::string> command = {"qpdf", "--allow-weak-crypto", "--encrypt"};
    command.insert(command.end(), c.encrypt.begin(), c.encrypt.end());
    command.insert(command.end(), {"--", (FDir / "plain.pdf").string(), source});
    RunExpecting(command, {0});
    // The source bytes are kept so the test can show the split never changes the source.
    const std::string before = testenv::ReadFile(source);
    FinishSettings finish = Finish();
    // The new protection fills each repeat field to match, as a window would require; AES128
    // differs from the source's algorithm in this case.
    if (c.settingsProtect) {
      SettingsValues& v = finish.values;
      v.enabledPassword = v.requireOpenPassword = v.requirePermissionPassword = true;
      v.openPassword = v.repeatOpenPassword = "new user";
      v.permissionPassword = v.repeatPermissionPassword = "new owner";
      v.algorithm = kAlgorithmAES128;
    }
    Recorder recorder;
    std::vector<std::string> outputs;
    ASSERT_EQ(RunSplitJob(
                  FLibrary,
                  {.source = source, .password = "open", .mode = c.mode, .everyPages = 2, .ranges = {{2, 3}}},
                  Naming(0), finish, recorder.Hooks(), &outputs),
              JobOutcome::Done)
        << (recorder.messages.empty() ? "" : recorder.messages.front());
    ASSERT_EQ(outputs.size(), c.mode == SplitMode::Every ? 3u : 1u);
    const std::string user = c.settingsProtect ? "new user" : "open";
    for (const std::string& out : outputs) {
      SCOPED_TRACE(out);
      // qpdf --requires-password exits 0 only for a file that needs a password, so no output is
      // plain.
      EXPECT_EQ(RunTool({"qpdf", "--requires-password", out}).exitCode, 0);
      EXPECT_EQ(RunTool({"qpdf", "--check", "--password=" + user, out}).exitCode, 0);
      if (c.settingsProtect) {
        EXPECT_NE(EncryptionOf(out, "new owner").find("AESv2"), std::string::npos);
        // Exit code 2 means the source's old user password no longer opens the replaced output.
        EXPECT_EQ(RunTool({"qpdf", "--check", "--password=open", out}).exitCode, 2);
      } else {
        EXPECT_EQ(EncryptionOf(out, "own"), EncryptionOf(source, "own"));
      }
      const std::string text = RunExpecting({"pdftotext", "-upw", user, out, "-"}, {0}).out;
      // pdftotext ends each page with a form feed, so counting them gives the page count, and each
      // page must carry one stamp.
      const size_t pages = static_cast<size_t>(std::count(text.begin(), text.end(), '\f'));
      size_t stamps = 0;
      for (size_t at = text.find("STAMP"); at != std::string::npos; at = text.find("STAMP", at + 1)) ++stamps;
      EXPECT_EQ(stamps, pages);
      EXPECT_NE(RunExpecting({"pdfinfo", "-upw", user, out}, {0}).out.find("Split Title"), std::string::npos);
    }
    EXPECT_EQ(testenv::ReadFile(source), before);
    ExpectNothingAside();
    for (const std::string& out : outputs) fs::remove(out);
  }
}

// With nothing asked of the finishing, a split output is written once, straight into place, and
// is what extracting it and saving it again (the finishing's load and save) would make of it:
// the same pages, information (with /ModDate now), XMP packet and protection.
TEST_F(SplitJobTest, NothingAskedWritesOnceWhatTheFinishingWouldHaveSaved) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Once", .pages = 4, .outlines = 2}, FDir / "plain.pdf");
  pdffixture::MakeVariant(FDir / "plain.pdf", pdffixture::Variant::Ghostscript, FDir / "xmp.pdf");
  pdffixture::MakeVariant(FDir / "plain.pdf", pdffixture::Variant::ObjectStreams, FDir / "objstm.pdf");
  std::string bytes = testenv::ReadFile(FDir / "plain.pdf");
  // "/Info " and "/Inxo " have the same length, so cross-reference offsets stay valid while the
  // last trailer no longer names an information dictionary.
  bytes.replace(bytes.rfind("/Info "), 6, "/Inxo ");  // the trailer names no information
  testenv::WriteFile(FDir / "noinfo.pdf", bytes);
  auto encrypt = [&](const std::string& From, const std::string& To, std::vector<std::string> How) {
    std::vector<std::string> command = {"qpdf", "--allow-weak-crypto", "--encrypt", "open", "own"};
    command.insert(command.end(), How.begin(), How.end());
    command.insert(command.end(), {"--", (FDir / From).string(), (FDir / To).string()});
    RunExpecting(command, {0});
  };
  encrypt("plain.pdf", "aes128.pdf", {"128", "--use-aes=y"});
  encrypt("xmp.pdf", "aes256xmp.pdf", {"256"});
  // --cleartext-metadata leaves the XMP packet unencrypted inside an RC4 file.
  encrypt("xmp.pdf", "clearxmp.pdf", {"128", "--use-aes=n", "--cleartext-metadata"});
  struct Case {
    const char* file;
    const char* password;
  };
  const Case cases[] = {{"plain.pdf", ""},       {"noinfo.pdf", ""},     {"xmp.pdf", ""},
                        {"objstm.pdf", ""},      {"aes128.pdf", "open"}, {"aes256xmp.pdf", "open"},
                        {"clearxmp.pdf", "open"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = (FDir / c.file).string(), password = c.password;
    const std::string staged = Out("staged.pdf"), old = (FDir / "old.pdf").string();
    // ExtractFilePages takes wide strings and returns 1 on success, writing the pages into the
    // staged file.
    ASSERT_EQ(FLibrary.ExtractFilePages(zenta::WideFromUtf8(source), zenta::WideFromUtf8(password),
                                        zenta::WideFromUtf8(staged), u"2-3"),
              1);
    // An empty string is the finishing's success. It writes the staged file into "old", which
    // becomes the reference, and the staged copy is removed.
    ASSERT_EQ(FinishOutputInto(FLibrary, staged, old, FinishSettings(), {}, password), "");
    fs::remove(staged);
    // Taken after the reference is made and before the job runs, so the job's /ModDate must be no
    // earlier than this moment.
    const std::string before = PDFDateNow();
    Recorder recorder;
    std::vector<std::string> outputs;
    ASSERT_EQ(
        RunSplitJob(FLibrary,
                    {.source = source, .password = password, .mode = SplitMode::Extract, .ranges = {{2, 3}}},
                    Naming(1), FinishSettings(), recorder.Hooks(), &outputs),
        JobOutcome::Done)
        << (recorder.messages.empty() ? "" : recorder.messages.front());
    ASSERT_EQ(outputs.size(), 1u);
    const std::string& once = outputs[0];
    EXPECT_EQ(RunTool({"qpdf", "--check", "--password=" + password, once}).exitCode, 0);
    // A protected output is decrypted to a side file first, because PageTexts is given no
    // password.
    const auto texts = pdforacle::PageTexts(
        password.empty() ? once
                         : protectedfiles::Decrypted(once, password, FDir / "plain-once.pdf").string());
    ASSERT_EQ(texts.size(), 2u);
    for (int p = 0; p < 2; ++p) EXPECT_NE(texts[p].find("Once p" + std::to_string(p + 2)), std::string::npos);
    savedoutputs::ExpectWrittenAsSaved(once, old, password, before);
    if (!password.empty()) {
      EXPECT_EQ(EncryptionOf(once, "own"), EncryptionOf(source, "own"));
    }
    ExpectNothingAside();
    fs::remove(once);
  }
  // Asked for information alone, the output still goes through the finishing.
  FinishSettings info;
  info.values.addInfo = true;
  info.values.title = "Asked";
  Recorder recorder;
  std::vector<std::string> outputs;
  ASSERT_EQ(
      RunSplitJob(FLibrary,
                  {.source = (FDir / "xmp.pdf").string(), .mode = SplitMode::Extract, .ranges = {{1, 1}}},
                  Naming(1), info, recorder.Hooks(), &outputs),
      JobOutcome::Done);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_NE(RunExpecting({"pdfinfo", outputs[0]}, {0}).out.find("Asked"), std::string::npos);
  EXPECT_NE(PacketOf(outputs[0], "").find(">Asked<"), std::string::npos);
}

// Mode 0 overwrites without asking. Mode 1 adds "_1" to each name that exists. Mode 2 asks about
// each existing name and stops at the first refusal.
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
    // Both one-page names exist by now, a_2-2 from the first run, so both pieces take the suffix
    // and the older file is untouched.
    EXPECT_EQ(outputs, (std::vector<std::string>{Out("a_1-1_1.pdf"), Out("a_2-2_1.pdf")}));
    EXPECT_EQ(testenv::ReadFile(Out("a_1-1.pdf")), "older");
  }
  {
    Recorder questions;
    questions.answer = true;
    ASSERT_EQ(RunSplitJob(FLibrary, every, Naming(2, &questions), plain, questions.Hooks()),
              JobOutcome::Done);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{Out("a_1-1.pdf"), Out("a_2-2.pdf")}));
    // One page shows that the "older" text was replaced by a real piece after the yes.
    EXPECT_EQ(pdforacle::PageCount(Out("a_1-1.pdf")), 1);
  }
  {
    testenv::WriteFile(Out("a_1-1.pdf"), "older");
    Recorder questions;
    questions.answer = false;
    EXPECT_EQ(RunSplitJob(FLibrary, every, Naming(2, &questions), plain, questions.Hooks()),
              JobOutcome::Stopped);
    // The job stops at the first refusal, so only the first name is asked about. The message it
    // gives is checked next.
    EXPECT_EQ(questions.asked, std::vector<std::string>{Out("a_1-1.pdf")});
    EXPECT_EQ(questions.messages, std::vector<std::string>{"file path is invalid"});
    EXPECT_EQ(testenv::ReadFile(Out("a_1-1.pdf")), "older");
  }
  {
    Recorder none;
    // The overwrite mode replaces the "older" file again and never asks.
    ASSERT_EQ(RunSplitJob(FLibrary, every, Naming(0), plain, none.Hooks()), JobOutcome::Done);
    EXPECT_TRUE(none.asked.empty());
    EXPECT_EQ(pdforacle::PageCount(Out("a_1-1.pdf")), 1);
  }
  ExpectNothingAside();
}

// Two thousand one-page pieces keep the job asking long enough. The cancel check answers yes on
// its 13th call, and the job must stop at that call.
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
  EXPECT_EQ(asked, 13);
  // The pieces written before the cancel are gone with it: a cancel saves nothing.
  EXPECT_TRUE(outputs.empty());
  EXPECT_TRUE(fs::is_empty(FDir / "out"));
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
  // A range beyond the pages: the extraction fails with its message and writes nothing.
  recorder.messages.clear();
  // Counts entries in the output folder, so a stopped extraction is shown to add none.
  const auto filesNow = [&] {
    return std::distance(fs::directory_iterator(FDir / "out"), fs::directory_iterator());
  };
  const auto filesBefore = filesNow();
  EXPECT_EQ(
      RunSplitJob(FLibrary,
                  {.source = source, .password = {}, .mode = SplitMode::Extract, .ranges = {{3000, 3001}}},
                  Naming(1), FinishSettings(), recorder.Hooks()),
      JobOutcome::Stopped);
  EXPECT_EQ(recorder.messages, std::vector<std::string>{"The pages asked for are not in \"" + source +
                                                        "\"; nothing was written."});
  EXPECT_EQ(filesNow(), filesBefore);
  ExpectNothingAside();
}

// A source that cannot be read, or not with the password given, stops every mode with a message
// naming the source and the cause, and nothing is written.
TEST_F(SplitJobTest, ASourceThatCannotBeReadStopsEveryModeWithItsCause) {
  // Covers a missing file, an empty file, a file that is not a PDF, and a locked file with no
  // password or a wrong one. Each case runs in all three modes, and each must stop with the same
  // single message.
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 4}, FDir / "plain.pdf");
  RunExpecting({"qpdf", "--encrypt", "user", "owner", "128", "--use-aes=y", "--",
                (FDir / "plain.pdf").string(), (FDir / "locked.pdf").string()},
               {0});
  testenv::WriteFile(FDir / "empty.pdf", "");
  testenv::WriteFile(FDir / "letter.pdf", "not a PDF document");
  struct Case {
    const char* file;
    const char* password;
    bool settingsProtect;  // the outputs protected anew: the source goes through a plain copy
    const char* reason;
  };
  const Case cases[] = {
      {"gone.pdf", "", false, "the file is not there (No such file or directory)"},
      {"empty.pdf", "", false, "the file is empty"},
      {"letter.pdf", "", false, "the file is not a PDF document"},
      {"locked.pdf", "", false, "the password is missing or wrong"},
      {"locked.pdf", "wrong", false, "the password is missing or wrong"},
      {"locked.pdf", "wrong", true, "the password is missing or wrong"},
  };
  for (const Case& c : cases) {
    // The mode is in the trace because one case runs three times.
    for (const SplitMode mode : {SplitMode::Every, SplitMode::Extract, SplitMode::Remove}) {
      SCOPED_TRACE(std::string(c.file) + " '" + c.password + "' mode " +
                   std::to_string(static_cast<int>(mode)));
      const std::string source = (FDir / c.file).string();
      FinishSettings finish;
      if (c.settingsProtect) {
        finish.values.enabledPassword = finish.values.requireOpenPassword = true;
        finish.values.openPassword = finish.values.repeatOpenPassword = "new";
      }
      Recorder recorder;
      EXPECT_EQ(
          RunSplitJob(FLibrary, {.source = source, .password = c.password, .mode = mode, .ranges = {{2, 3}}},
                      Naming(0), finish, recorder.Hooks()),
          JobOutcome::Stopped);
      // The message quotes the source path and ends with the cause and a full stop.
      EXPECT_EQ(recorder.messages,
                std::vector<std::string>{"Cannot read \"" + source + "\": " + c.reason + "."});
      EXPECT_TRUE(fs::is_empty(FDir / "out"));
      ExpectNothingAside();
    }
  }
}

// A split that fails leaves the files it was to replace as they were, in every mode: what can be
// checked is checked before anything is written, and what fails later never reaches them.
TEST_F(SplitJobTest, AFailedRunLeavesTheFilesItWasToReplace) {
  // Every case names its outputs through givenName, so each run targets an existing out.pdf,
  // piece.pdf or folder. Afterwards those three entries and the folder's content must be exactly
  // as they were.
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 5}, FDir / "a.pdf");
  pdffixture::WritePdf({.name = "Old", .pages = 1}, FDir / "old.pdf");
  RunExpecting({"qpdf", "--encrypt", "open", "own", "256", "--", (FDir / "a.pdf").string(),
                (FDir / "locked.pdf").string()},
               {0});
  const std::string old = testenv::ReadFile(FDir / "old.pdf");
  FinishSettings badPicture;
  badPicture.values.addWatermark = badPicture.values.imageWatermark = true;
  // A picture the finishing cannot use makes it fail only after the pages are made.
  badPicture.picture = "\xFF\xD8 not a JPEG";
  const struct {
    const char* what;
    SplitRequest request;
    FinishSettings finish;
    const char* output;  // the name every output takes
  } cases[] = {
      {"a missing source",
       {.source = Out("../gone.pdf"), .mode = SplitMode::Extract, .ranges = {{1, 1}}},
       {},
       "out.pdf"},
      {"a wrong password",
       {.source = (FDir / "locked.pdf").string(),
        .password = "wrong",
        .mode = SplitMode::Extract,
        .ranges = {{1, 1}}},
       {},
       "out.pdf"},
      {"a wrong password, every page",
       {.source = (FDir / "locked.pdf").string(), .password = "wrong", .mode = SplitMode::Every},
       {},
       "piece.pdf"},
      {"a wrong password, removed",
       {.source = (FDir / "locked.pdf").string(),
        .password = "wrong",
        .mode = SplitMode::Remove,
        .ranges = {{1, 1}}},
       {},
       "out.pdf"},
      {"ranges beyond the pages",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Extract, .ranges = {{9, 12}}},
       {},
       "out.pdf"},
      {"every page removed",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Remove, .ranges = {{1, 5}}},
       {},
       "out.pdf"},
      {"an output that is a folder",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Extract, .ranges = {{1, 1}}},
       {},
       "folder"},
      {"an output that is a folder, removed",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Remove, .ranges = {{1, 1}}},
       {},
       "folder"},
      {"a finishing that fails",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Extract, .ranges = {{1, 1}}},
       badPicture,
       "out.pdf"},
      {"a finishing that fails, every page",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Every},
       badPicture,
       "piece.pdf"},
      {"a finishing that fails, removed",
       {.source = (FDir / "a.pdf").string(), .mode = SplitMode::Remove, .ranges = {{1, 1}}},
       badPicture,
       "out.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The output folder is rebuilt for each case: a folder holding kept.txt, and two PDFs with the
    // old content.
    fs::remove_all(FDir / "out");
    fs::create_directories(FDir / "out" / "folder");
    testenv::WriteFile(Out("folder/kept.txt"), "kept");
    testenv::WriteFile(Out("out.pdf"), old);
    testenv::WriteFile(Out("piece.pdf"), old);
    NamingContext naming;
    // Every output takes the case's fixed name, whatever its range, so Every mode aims all its
    // pieces at piece.pdf.
    naming.givenName = [&](const std::string&) { return Out(c.output); };
    Recorder recorder;
    EXPECT_EQ(RunSplitJob(FLibrary, c.request, naming, c.finish, recorder.Hooks()), JobOutcome::Stopped);
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(testenv::ReadFile(Out("out.pdf")), old);
    EXPECT_EQ(testenv::ReadFile(Out("piece.pdf")), old);
    EXPECT_EQ(testenv::ReadFile(Out("folder/kept.txt")), "kept");
    // Exactly three entries means no staged or leftover file remains beside the originals.
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir / "out"), fs::directory_iterator()), 3);
  }
}

// A split that stops, wherever it stops, replaces no file: the pieces land together once all are
// written, or none does, and the message says so. Each road: written once, or finished.
TEST_F(SplitJobTest, AFailedSplitReplacesNothing) {
  // Each scenario runs twice: with nothing asked, where pieces are written once, and with a title,
  // where they go through the finishing.
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 6}, FDir / "six.pdf");
  pdffixture::WritePdf({.name = "Src", .pages = 3}, FDir / "three.pdf");
  pdffixture::WritePdf({.name = "Old", .pages = 1}, FDir / "old.pdf");
  const std::string old = testenv::ReadFile(FDir / "old.pdf");
  FinishSettings info;
  info.values.addInfo = true;
  info.values.title = "Piece";
  NamingContext naming;
  // givenName receives the piece's range text, such as "3-3" or "1-2", and names the piece after
  // it.
  naming.givenName = [&](const std::string& Range) { return Out("piece-" + Range + ".pdf"); };
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(FDir / "out"))
      names.insert(entry.path().filename().string());
    return names;
  };
  for (const auto& [road, finish] : {std::pair{"written once", FinishSettings()}, {"finished", info}}) {
    SCOPED_TRACE(road);
    {
      // A later piece's name is taken by a folder.
      fs::remove_all(FDir / "out");
      // A folder holds the third piece's name. The two pieces before it are made but never placed,
      // the old files keep their content, and no piece 4 to 6 appears.
      fs::create_directories(FDir / "out" / "piece-3-3.pdf");
      testenv::WriteFile(Out("piece-1-1.pdf"), old);
      testenv::WriteFile(Out("piece-2-2.pdf"), old);
      Recorder recorder;
      std::vector<std::string> outputs;
      EXPECT_EQ(RunSplitJob(FLibrary, {.source = (FDir / "six.pdf").string(), .mode = SplitMode::Every},
                            naming, finish, recorder.Hooks(), &outputs),
                JobOutcome::Stopped);
      EXPECT_EQ(recorder.messages, std::vector<std::string>{"The output \"" + Out("piece-3-3.pdf") +
                                                            "\" cannot be written. The 2 files split before "
                                                            "it were not saved."});
      EXPECT_TRUE(outputs.empty());
      EXPECT_EQ(testenv::ReadFile(Out("piece-1-1.pdf")), old);
      EXPECT_EQ(testenv::ReadFile(Out("piece-2-2.pdf")), old);
      EXPECT_EQ(listing(), (std::set<std::string>{"piece-1-1.pdf", "piece-2-2.pdf", "piece-3-3.pdf"}));
    }
    {
      // The source shrank after its pages were counted (the window counted six).
      fs::remove_all(FDir / "out");
      fs::create_directories(FDir / "out");
      testenv::WriteFile(Out("piece-1-2.pdf"), old);
      // The request claims six pages while the copy holds three. With everyPages 2, the pieces 1-2
      // and 3-4 are made before 5-6 is found missing, so the message counts 2.
      const std::string source = (FDir / "shrunk.pdf").string();
      fs::copy_file(FDir / "three.pdf", source, fs::copy_options::overwrite_existing);
      Recorder recorder;
      std::vector<std::string> outputs;
      EXPECT_EQ(
          RunSplitJob(FLibrary, {.source = source, .mode = SplitMode::Every, .everyPages = 2, .pages = 6},
                      naming, finish, recorder.Hooks(), &outputs),
          JobOutcome::Stopped);
      EXPECT_EQ(recorder.messages,
                std::vector<std::string>{"\"" + source +
                                         "\" changed while it was split: its pages 5-6 are gone. The 2 "
                                         "files split before it were not saved."});
      EXPECT_TRUE(outputs.empty());
      EXPECT_EQ(testenv::ReadFile(Out("piece-1-2.pdf")), old);
      EXPECT_EQ(listing(), std::set<std::string>{"piece-1-2.pdf"});
    }
    {
      // A name taken by a folder after its piece was written, before the pieces land.
      fs::remove_all(FDir / "out");
      fs::create_directories(FDir / "out");
      testenv::WriteFile(Out("piece-2-2.pdf"), old);
      int asked = 0;
      Recorder recorder;
      std::vector<std::string> outputs;
      // The third cancel question comes after the first piece is staged and before the pieces
      // land. A folder created then at piece-1-1 must stop the job with nothing placed.
      EXPECT_EQ(RunSplitJob(FLibrary, {.source = (FDir / "three.pdf").string(), .mode = SplitMode::Every},
                            naming, finish, recorder.Hooks([&] {
                              if (++asked == 3) fs::create_directory(Out("piece-1-1.pdf"));
                              return false;
                            }),
                            &outputs),
                JobOutcome::Stopped);
      EXPECT_EQ(recorder.messages, std::vector<std::string>{"The output \"" + Out("piece-1-1.pdf") +
                                                            "\" cannot be written; no file of the split "
                                                            "was saved."});
      EXPECT_TRUE(outputs.empty());
      EXPECT_EQ(testenv::ReadFile(Out("piece-2-2.pdf")), old);
      EXPECT_EQ(listing(), (std::set<std::string>{"piece-1-1.pdf", "piece-2-2.pdf"}));
    }
    {
      // The system refuses to put the third piece in place, after every look passed: the two
      // pieces placed give way to the files they replaced. Then the first of those files cannot
      // be put back either (the second step naming it), and the message says where it is.
      const std::string pieces[] = {Out("piece-1-1.pdf"), Out("piece-2-2.pdf"), Out("piece-3-3.pdf")};
      // Run once with only the third placement refused, and once where putting the first replaced
      // file back is refused too.
      for (const bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails);
        fs::remove_all(FDir / "out");
        fs::create_directories(FDir / "out");
        for (const std::string& piece : pieces) testenv::WriteFile(piece, old);
        int stepsToFirst = 0;
        // ScopedRenameRule intercepts each rename step and fails it with the returned error. Every
        // move onto the third piece is refused.
        testenv::ScopedRenameRule refusal([&](const testenv::NameStep& Step) {
          // The first rename onto the first piece places the new piece, and the second would put
          // back the file it replaced.
          const bool putBack = Step.to == pieces[0] && ++stepsToFirst == 2;
          return Step.to == pieces[2] || (putBackFails && putBack) ? EPERM : 0;
        });
        Recorder recorder;
        std::vector<std::string> outputs;
        EXPECT_EQ(RunSplitJob(FLibrary, {.source = (FDir / "three.pdf").string(), .mode = SplitMode::Every},
                              naming, finish, recorder.Hooks(), &outputs),
                  JobOutcome::Stopped);
        EXPECT_TRUE(outputs.empty());
        std::set<std::string> names = listing();
        const std::string failed =
            "The output \"" + pieces[2] + "\" cannot be written (Operation not permitted)";
        // When every put-back succeeds, all three names hold the old content again and nothing
        // else is in the folder.
        if (!putBackFails) {
          EXPECT_EQ(recorder.messages,
                    std::vector<std::string>{failed + "; no file of the split was saved."});
          for (const std::string& piece : pieces) EXPECT_EQ(testenv::ReadFile(piece), old);
          EXPECT_EQ(names, (std::set<std::string>{"piece-1-1.pdf", "piece-2-2.pdf", "piece-3-3.pdf"}));
          continue;
        }
        // The first piece holds its new pages, the file it replaced waits beside it, named.
        names.erase("piece-1-1.pdf");
        names.erase("piece-2-2.pdf");
        names.erase("piece-3-3.pdf");
        ASSERT_EQ(names.size(), 1u);
        const std::string kept = Out(*names.begin());
        EXPECT_EQ(recorder.messages,
                  std::vector<std::string>{failed +
                                           ", and the files the split had put in place could not all be "
                                           "taken back: \"" +
                                           pieces[0] + "\" could not be set back, the file it held is \"" +
                                           kept + "\". Every other file is as it was."});
        EXPECT_EQ(testenv::ReadFile(kept), old);
        // The first piece keeps the new one-page content, while the other two names still hold the
        // old file.
        EXPECT_EQ(Texts(pieces[0]), std::vector<std::string>{"Src p1"});
        EXPECT_EQ(testenv::ReadFile(pieces[1]), old);
        EXPECT_EQ(testenv::ReadFile(pieces[2]), old);
        fs::remove(kept);
      }
    }
  }
  ExpectNothingAside();
}

// A protected source split and finished with information and new protection: at every moment the
// job lets the window in (its progress, its questions whether to go on), no file in the output
// folder that others could read holds the plain pages; and nothing is left after the run, whether
// it ends done, cancelled, or with a finishing refused.
TEST_F(SplitJobTest, NothingOthersCanReadLiesBesideTheOutputs) {
  // At every progress report and every cancel question, staged::OpenToOthers must find nothing in
  // the output folder that others can read. The same holds after each run, whether it ends done,
  // cancelled or refused.
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Sec", .pages = 5}, FDir / "plain.pdf");
  const std::string source = (FDir / "aes128.pdf").string();
  RunExpecting(
      {"qpdf", "--encrypt", "open", "own", "128", "--use-aes=y", "--", (FDir / "plain.pdf").string(), source},
      {0});
  FinishSettings protect = Finish();
  SettingsValues& v = protect.values;
  v.enabledPassword = v.requireOpenPassword = v.requirePermissionPassword = true;
  v.openPassword = v.repeatOpenPassword = "new user";
  v.permissionPassword = v.repeatPermissionPassword = "new owner";
  v.algorithm = kAlgorithmAES128;
  // The same protection with an unusable image picture, so the finishing is refused after pages
  // are staged.
  FinishSettings refused = protect;
  refused.values.textWatermark = false;
  refused.values.imageWatermark = true;
  refused.picture = "\xFF\xD8 not a JPEG";
  const fs::path out = FDir / "out";
  int looks = 0;
  const auto look = [&] {
    ++looks;
    const std::vector<std::string> open = staged::OpenToOthers(out);
    EXPECT_TRUE(open.empty()) << open.front();
  };
  const struct {
    const char* what;
    SplitMode mode;
    FinishSettings finish;
    int cancelAt;  // the question answered with a cancel; 0 for none
    JobOutcome outcome;
    size_t outputs;
  } runs[] = {
      {"every 2 pages", SplitMode::Every, protect, 0, JobOutcome::Done, 3},
      {"extracted", SplitMode::Extract, protect, 0, JobOutcome::Done, 1},
      {"every 2 pages, cancelled", SplitMode::Every, protect, 6, JobOutcome::Cancelled, 0},
      {"every 2 pages, finishing refused", SplitMode::Every, refused, 0, JobOutcome::Stopped, 0},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    fs::remove_all(out);
    fs::create_directories(out);
    looks = 0;
    int asked = 0;
    Recorder recorder;
    // Each cancel question first looks at the folder, then cancels on the call numbered cancelAt.
    // With 0 it never cancels, because asked is already 1 by the first check.
    JobHooks hooks = recorder.Hooks([&] {
      look();
      return ++asked == run.cancelAt;
    });
    hooks.progress = [&](int) { look(); };
    std::vector<std::string> outputs;
    EXPECT_EQ(
        RunSplitJob(
            FLibrary,
            {.source = source, .password = "open", .mode = run.mode, .everyPages = 2, .ranges = {{2, 4}}},
            Naming(0), run.finish, hooks, &outputs),
        run.outcome);
    // At least three looks show that the check ran while the job was working, not only before it
    // started.
    EXPECT_GE(looks, 3);
    look();
    EXPECT_EQ(outputs.size(), run.outputs);
    for (const std::string& output : outputs)
      EXPECT_EQ(RunTool({"qpdf", "--check", "--password=new user", output}).exitCode, 0) << output;
    // The folder holds exactly the reported outputs, none when the run failed or was cancelled.
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())),
              run.outputs);
    ExpectNothingAside();
  }
}

// A single page is written as its number and a span as first-last; ranges are joined by commas,
// and an empty list gives an empty string.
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
