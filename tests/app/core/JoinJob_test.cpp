// The join job over the engine, checked by qpdf and poppler: inputs (one protected) joined in
// order and finished with information, a watermark on every page and protection; and the ways a
// run stops without leaving anything half-made.
#include "app/core/JoinJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/core/RunFolder.h"
#include "app/wrapper/TPDFLibrary.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/app/core/OpenToOthers.h"
#include "tests/app/core/SavedOutputs.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using pdforacle::RunExpecting;
using pdforacle::RunTool;

constexpr const char* kUser = "user pw";
constexpr const char* kOwner = "owner pw";

struct Messages {
  std::vector<std::string> texts;
  JobHooks Hooks(std::function<bool()> Cancelled = {}) {
    JobHooks hooks;
    hooks.cancelled = std::move(Cancelled);
    hooks.message = [this](const std::string&, const std::string& Text) { texts.push_back(Text); };
    return hooks;
  }
};

class JoinJobTest : public ::testing::Test {
 protected:
  JoinJobTest() : FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "out");
  }
  void MakeInputs() {
    pdffixture::WritePdf({.name = "Alpha", .pages = 2}, FDir / "a.pdf");
    pdffixture::WritePdf({.name = "Bravo", .pages = 1}, FDir / "plain-b.pdf");
    pdffixture::WritePdf({.name = "Charlie", .pages = 3}, FDir / "c.pdf");
    RunExpecting({"qpdf", "--encrypt", "secret", "secret-owner", "128", "--use-aes=y", "--",
                  (FDir / "plain-b.pdf").string(), (FDir / "b.pdf").string()},
                 {0});
    FProtectedBytes = testenv::ReadFile(FDir / "b.pdf");
  }
  std::vector<JoinRow> Rows() const {
    return {{(FDir / "a.pdf").string(), ""},
            {(FDir / "b.pdf").string(), "secret"},
            {(FDir / "c.pdf").string(), ""}};
  }
  NamingContext Naming(const std::string& SavePath, int Mode = kSameNameOverwrite) const {
    NamingContext naming;
    naming.savePath = SavePath;
    naming.sameNameMode = Mode;
    naming.defaultOutputFolder = (FDir / "default").string() + "/";
    naming.now = [] {
      std::tm when{};
      when.tm_year = 124;
      when.tm_mday = 1;
      return when;
    };
    return naming;
  }
  // Nothing of a run is left: no decrypted copy, no output aside (nothing hidden in the output
  // folder).
  void ExpectNothingLeft() {
    for (const auto& entry : fs::recursive_directory_iterator(FDir / "runtime"))
      EXPECT_TRUE(entry.is_directory()) << entry.path();
    for (const auto& entry : fs::directory_iterator(FDir / "out"))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    if (!FProtectedBytes.empty()) {
      EXPECT_EQ(testenv::ReadFile(FDir / "b.pdf"), FProtectedBytes);
    }
  }

  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FRuntime;
  std::string FProtectedBytes;
  TPDFLibrary FLibrary;
};

FinishSettings TextWatermarkAndAes() {
  FinishSettings finish;
  SettingsValues& v = finish.values;
  v.addInfo = true;
  v.title = "Joined Title";
  v.subject = "Subject S";
  v.author = "Author A";
  v.keywords = "k1 k2";
  v.addWatermark = true;
  v.textWatermark = true;
  v.watermarkText = "WMARK";
  v.font = {"DejaVu Sans", 48, 0x0000FF, 1, 0};
  v.opacity = 30;
  v.rotation = 45;
  finish.leftInches = 1;
  finish.topInches = 2;
  v.enabledPassword = true;
  v.requireOpenPassword = true;
  v.openPassword = v.repeatOpenPassword = kUser;
  v.requirePermissionPassword = true;
  v.permissionPassword = v.repeatPermissionPassword = kOwner;
  v.algorithm = kAlgorithmAES128;
  return finish;
}

TEST_F(JoinJobTest, JoinsInOrderAndFinishesEveryPage) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfinfo");
  MakeInputs();
  Messages messages;
  std::string out;
  ASSERT_EQ(RunJoinJob(FLibrary, Rows(), Naming((FDir / "out").string()), TextWatermarkAndAes(),
                       messages.Hooks(), &out),
            JobOutcome::Done)
      << (messages.texts.empty() ? "" : messages.texts.front());
  EXPECT_EQ(out, (FDir / "out" / "20240101000000.pdf").string());
  const auto check = RunTool({"qpdf", "--check", "--password=" + std::string(kUser), out});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  const auto encryption = RunTool({"qpdf", "--show-encryption", "--password=" + std::string(kOwner), out});
  EXPECT_NE(encryption.out.find("AESv2"), std::string::npos) << encryption.out;
  EXPECT_NE(encryption.out.find("R = 4"), std::string::npos) << encryption.out;
  // The open password is needed.
  EXPECT_NE(RunTool({"pdfinfo", out}).exitCode, 0);
  const auto info = RunExpecting({"pdfinfo", "-upw", kUser, out}, {0}).out;
  EXPECT_NE(info.find("Title:           Joined Title"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          Author A"), std::string::npos) << info;
  EXPECT_NE(info.find("Keywords:        k1 k2"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           6"), std::string::npos) << info;
  const char* markers[] = {"Alpha p1", "Alpha p2", "Bravo p1", "Charlie p1", "Charlie p2", "Charlie p3"};
  for (int page = 1; page <= 6; ++page) {
    const std::string text = RunExpecting({"pdftotext", "-upw", kUser, "-f", std::to_string(page), "-l",
                                           std::to_string(page), out, "-"},
                                          {0})
                                 .out;
    const size_t marker = text.find(markers[page - 1]);
    ASSERT_NE(marker, std::string::npos) << page << ": " << text;
    // The watermark, turned by 45 degrees, comes out letter by letter beside the page's marker.
    std::string letters =
        text.substr(0, marker) + text.substr(marker + std::string(markers[page - 1]).size());
    std::erase_if(letters, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, "AKMRW") << page << ": " << text;
  }
  // Red ink where the watermark is: rendered in colour, some pixel is much redder than it is green.
  const auto ppm = RunExpecting({"pdftoppm", "-upw", kUser, "-r", "36", "-f", "3", "-l", "3", out}, {0}).out;
  int reddish = 0;
  const size_t header = ppm.find("255\n") + 4;
  for (size_t k = header; k + 2 < ppm.size(); k += 3) {
    const int r = static_cast<unsigned char>(ppm[k]), g = static_cast<unsigned char>(ppm[k + 1]);
    if (r > 200 && g < 215 && r - g > 30) ++reddish;
  }
  EXPECT_GT(reddish, 20);
  ExpectNothingLeft();
}

TEST_F(JoinJobTest, APictureWatermarkIsOneImage) {
  REQUIRE_FIXTURE_TOOLS();
  MakeInputs();
  FinishSettings finish;
  finish.values.addWatermark = true;
  finish.values.imageWatermark = true;
  // A 96 x 48 JPEG: 1 x 0.5 inch.
  RunExpecting({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=jpeg", "-g96x48", "-o",
                (FDir / "p.jpg").string(), "-c", "1 0 0 setrgbcolor clippath fill showpage"},
               {0});
  finish.picture = testenv::ReadFile(FDir / "p.jpg");
  finish.values.opacity = 100;
  finish.leftInches = 0.5;
  finish.topInches = 0.5;
  Messages messages;
  std::string out;
  testenv::WriteFile(FDir / "out" / "joined.pdf", "replaced");  // mode 0: the existing file is replaced
  ASSERT_EQ(RunJoinJob(FLibrary, Rows(), Naming((FDir / "out" / "joined.pdf").string()), finish,
                       messages.Hooks(), &out),
            JobOutcome::Done)
      << (messages.texts.empty() ? "" : messages.texts.front());
  EXPECT_TRUE(pdforacle::QpdfCheck(out).ok);
  const std::string qdf = RunExpecting({"qpdf", "--qdf", "--object-streams=disable", out, "-"}, {0}).out;
  int images = 0;
  for (size_t at = qdf.find("/Subtype /Image"); at != std::string::npos;
       at = qdf.find("/Subtype /Image", at + 1))
    ++images;
  EXPECT_EQ(images, 1);
  const auto pages = pdforacle::RenderPages(out, 1, 6);
  for (const auto& page : pages) {
    // Half an inch in at 36 dpi is pixel 18: the red picture shows as mid grey there.
    EXPECT_LT(page.gray[static_cast<size_t>(27 * page.width + 27)], 140);
  }
  ExpectNothingLeft();
}

TEST_F(JoinJobTest, FailuresLeaveNothingHalfMade) {
  REQUIRE_FIXTURE_TOOLS();
  MakeInputs();
  const std::string target = (FDir / "out" / "target.pdf").string();
  testenv::WriteFile(target, "the old target");
  {
    // A listed file gone before the run.
    Messages messages;
    std::vector<JoinRow> rows = Rows();
    rows[2].path = (FDir / "gone.pdf").string();
    EXPECT_EQ(RunJoinJob(FLibrary, rows, Naming(target), FinishSettings(), messages.Hooks()),
              JobOutcome::Stopped);
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Cannot read \"" + rows[2].path +
                                       "\": the file is not there (No such file or directory)."});
  }
  {
    // A file the merge refuses: the target keeps what it held, and the message says why.
    testenv::WriteFile(FDir / "broken.pdf", "%PDF-1.4\nnot really\n");
    Messages messages;
    std::vector<JoinRow> rows = Rows();
    rows.push_back({(FDir / "broken.pdf").string(), ""});
    EXPECT_EQ(RunJoinJob(FLibrary, rows, Naming(target), FinishSettings(), messages.Hooks()),
              JobOutcome::Stopped);
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Cannot read \"" + rows.back().path +
                                       "\": the file is a PDF document damaged beyond repair."});
  }
  {
    // A wrong password for the protected input.
    Messages messages;
    std::vector<JoinRow> rows = Rows();
    rows[1].password = "wrong";
    EXPECT_EQ(RunJoinJob(FLibrary, rows, Naming(target), FinishSettings(), messages.Hooks()),
              JobOutcome::Stopped);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Cannot read \"" + rows[1].path +
                                                       "\": the password is missing or wrong."});
  }
  {
    // The output is one of the inputs.
    Messages messages;
    EXPECT_EQ(
        RunJoinJob(FLibrary, Rows(), Naming((FDir / "a.pdf").string()), FinishSettings(), messages.Hooks()),
        JobOutcome::Stopped);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("is one of the files to join"), std::string::npos);
  }
  {
    // A finishing step that fails: a picture the engine cannot read.
    FinishSettings finish;
    finish.values.addWatermark = finish.values.imageWatermark = true;
    finish.picture = "\xFF\xD8 not a JPEG";
    Messages messages;
    EXPECT_EQ(RunJoinJob(FLibrary, Rows(), Naming(target), finish, messages.Hooks()), JobOutcome::Stopped);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("picture"), std::string::npos) << messages.texts[0];
    // Named as the user will look for it, not as the file written aside.
    EXPECT_NE(messages.texts[0].find("\"" + target + "\""), std::string::npos) << messages.texts[0];
  }
  {
    // Cancelled while finishing the pages.
    int asked = 0;
    FinishSettings finish = TextWatermarkAndAes();
    Messages messages;
    EXPECT_EQ(
        RunJoinJob(FLibrary, Rows(), Naming(target), finish, messages.Hooks([&] { return ++asked > 5; })),
        JobOutcome::Cancelled);
    EXPECT_TRUE(messages.texts.empty());
  }
  EXPECT_EQ(testenv::ReadFile(target), "the old target");
  ExpectNothingLeft();
  EXPECT_EQ(fs::exists(FDir / "default"), false);
}

// A protected input joined and finished with information and new protection: at every moment the
// job lets the window in (its progress, its questions whether to go on), no file in the output
// folder that others could read holds the plain pages; and nothing is left after the run, whether
// it ends done, cancelled, or with a finishing refused.
TEST_F(JoinJobTest, NothingOthersCanReadLiesBesideTheOutput) {
  REQUIRE_FIXTURE_TOOLS();
  MakeInputs();
  const fs::path out = FDir / "out";
  int looks = 0;
  const auto look = [&] {
    ++looks;
    const std::vector<std::string> open = staged::OpenToOthers(out);
    EXPECT_TRUE(open.empty()) << open.front();
  };
  FinishSettings refused = TextWatermarkAndAes();
  refused.values.textWatermark = false;
  refused.values.imageWatermark = true;
  refused.picture = "\xFF\xD8 not a JPEG";
  const struct {
    const char* what;
    FinishSettings finish;
    int cancelAt;  // the question answered with a cancel; 0 for none
    JobOutcome outcome;
  } runs[] = {
      {"done", TextWatermarkAndAes(), 0, JobOutcome::Done},
      {"cancelled while finishing", TextWatermarkAndAes(), 8, JobOutcome::Cancelled},
      {"finishing refused", refused, 0, JobOutcome::Stopped},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    fs::remove_all(out);
    fs::create_directories(out);
    looks = 0;
    int asked = 0;
    Messages messages;
    JobHooks hooks = messages.Hooks([&] {
      look();
      return ++asked == run.cancelAt;
    });
    hooks.progress = [&](int) { look(); };
    std::string joined;
    EXPECT_EQ(RunJoinJob(FLibrary, Rows(), Naming(out.string()), run.finish, hooks, &joined), run.outcome);
    EXPECT_GT(looks, 10);
    EXPECT_GE(asked, run.cancelAt);
    look();
    if (run.outcome == JobOutcome::Done) {
      EXPECT_EQ(RunTool({"qpdf", "--requires-password", joined}).exitCode, 0);
      EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    } else {
      EXPECT_TRUE(fs::is_empty(out));
    }
    ExpectNothingLeft();
  }
}

// A join that fails late, as on a full disk (here a limit on the size of files, which fails the
// same writes), says the system's reason after the words every failed join says.
TEST_F(JoinJobTest, ALateFailureSaysTheSystemsReason) {
  REQUIRE_FIXTURE_TOOLS();
  MakeInputs();
  FinishSettings info;
  info.values.addInfo = true;
  info.values.title = "Too big";
  const std::string target = (FDir / "out" / "target.pdf").string();
  testenv::WriteFile(target, "the old target");
  // The plain inputs fit under the limit, their join does not.
  const std::vector<JoinRow> rows = {Rows()[0], Rows()[2]};
  const auto limit = static_cast<rlim_t>(std::max(fs::file_size(rows[0].path), fs::file_size(rows[1].path)));
  for (const FinishSettings& finish : {FinishSettings(), info}) {
    Messages messages;
    JobOutcome outcome;
    {
      const zenta::apitest::FileSizeCap cap(limit);
      outcome = RunJoinJob(FLibrary, rows, Naming(target), finish, messages.Hooks());
    }
    EXPECT_EQ(outcome, JobOutcome::Stopped);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Merging files failed! File too large."});
    EXPECT_EQ(testenv::ReadFile(target), "the old target");
    ExpectNothingLeft();
  }
}

// A finishing whose save fails (here one file, finished from where it is) says the reason too.
TEST_F(JoinJobTest, AFailedSaveOfTheFinishingSaysTheSystemsReason) {
  REQUIRE_FIXTURE_TOOLS();
  MakeInputs();
  FinishSettings info;
  info.values.addInfo = true;
  info.values.title = "Too big";
  const std::string target = (FDir / "out" / "target.pdf").string();
  testenv::WriteFile(target, "the old target");
  Messages messages;
  JobOutcome outcome;
  {
    const zenta::apitest::FileSizeCap cap(200);
    outcome = RunJoinJob(FLibrary, {Rows()[0]}, Naming(target), info, messages.Hooks());
  }
  EXPECT_EQ(outcome, JobOutcome::Stopped);
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{"The output \"" + target + "\" cannot be saved. File too large."});
  EXPECT_EQ(testenv::ReadFile(target), "the old target");
  ExpectNothingLeft();
}

TEST_F(JoinJobTest, TextOutsideTheCodePageComesFromAFaceThatHasIt) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Alpha", .pages = 1}, FDir / "a.pdf");
  FinishSettings finish;
  finish.values.addWatermark = finish.values.textWatermark = true;
  finish.values.watermarkText = "\u6C34\u5370 Ab";  // not in DejaVu Sans, nor in Windows-1252
  finish.values.font = {"DejaVu Sans", 20, 0, 1, 0};
  finish.topInches = 1;
  Messages messages;
  std::string out;
  ASSERT_EQ(RunJoinJob(FLibrary, {{(FDir / "a.pdf").string(), ""}}, Naming((FDir / "out").string()), finish,
                       messages.Hooks(), &out),
            JobOutcome::Done)
      << (messages.texts.empty() ? "" : messages.texts.front());
  EXPECT_TRUE(pdforacle::QpdfCheck(out).ok);
  const std::string text = RunExpecting({"pdftotext", out, "-"}, {0}).out;
  EXPECT_NE(text.find("\u6C34\u5370"), std::string::npos) << text;
}

// With nothing asked of the finishing, the join is written once, straight into place, and is what
// joining the files and then loading and saving the result (the finishing's road) makes: the same
// pages, and the first file's information with /ModDate now and its XMP packet mirroring it (new
// ones where it has none). One file is loaded and saved alike.
TEST_F(JoinJobTest, NothingAskedWritesOnceWhatTheFinishingWouldHaveSaved) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Alpha", .pages = 3, .outlines = 2}, FDir / "plain.pdf");
  pdffixture::WritePdf({.name = "Bravo", .pages = 2, .outlines = 1}, FDir / "b.pdf");
  pdffixture::MakeVariant(FDir / "plain.pdf", pdffixture::Variant::Ghostscript, FDir / "xmp.pdf");
  pdffixture::MakeVariant(FDir / "plain.pdf", pdffixture::Variant::ObjectStreams, FDir / "objstm.pdf");
  std::string bytes = testenv::ReadFile(FDir / "plain.pdf");
  bytes.replace(bytes.rfind("/Info "), 6, "/Inxo ");  // the trailer names no information
  testenv::WriteFile(FDir / "noinfo.pdf", bytes);
  const std::vector<std::vector<std::string>> cases = {
      {"plain.pdf", "b.pdf"}, {"noinfo.pdf", "b.pdf"},
      {"xmp.pdf", "b.pdf"},   {"objstm.pdf", "xmp.pdf", "noinfo.pdf"},
      {"b.pdf", "xmp.pdf"},   {"xmp.pdf"},
      {"noinfo.pdf"},
  };
  for (const std::vector<std::string>& files : cases) {
    std::vector<JoinRow> rows;
    std::string shown;
    for (const std::string& file : files) {
      rows.push_back({(FDir / file).string(), ""});
      shown += file + " ";
    }
    SCOPED_TRACE(shown);
    // The finishing's road: joined, then loaded and saved.
    const std::string joined = (FDir / "joined.pdf").string(), saved = (FDir / "saved.pdf").string();
    FLibrary.ClearFilelist(u"old road");
    for (const JoinRow& row : rows) FLibrary.AddToFilelist(u"old road", zenta::WideFromUtf8(row.path));
    ASSERT_EQ(FLibrary.MergeFileList(u"old road", zenta::WideFromUtf8(joined)),
              static_cast<int32_t>(rows.size()));
    ASSERT_EQ(FinishOutputInto(FLibrary, joined, saved, FinishSettings(), {}), "");

    const std::string before = savedoutputs::PDFDateNow();
    Messages messages;
    std::string once;
    ASSERT_EQ(RunJoinJob(FLibrary, rows, Naming((FDir / "out").string()), FinishSettings(), messages.Hooks(),
                         &once),
              JobOutcome::Done)
        << (messages.texts.empty() ? "" : messages.texts.front());
    const auto check = pdforacle::QpdfCheck(once);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(pdforacle::PageTexts(once), pdforacle::PageTexts(saved));
    savedoutputs::ExpectWrittenAsSaved(once, saved, "", before);
    ExpectNothingLeft();
    fs::remove(once);
  }
}

// Every road of the join ends where the split's and the delete's do: a file it replaces keeps its
// mode (a private file stays private) and a symbolic link stays, its target holding the join.
TEST_F(JoinJobTest, LandsThroughALinkAndKeepsTheModeOfTheFileItReplaces) {
  REQUIRE_FIXTURE_TOOLS();
  MakeInputs();
  fs::create_directories(FDir / "elsewhere");
  FinishSettings info;
  info.values.addInfo = true;
  info.values.title = "Landed";
  const struct {
    const char* name;
    FinishSettings finish;
  } roads[] = {{"written once", FinishSettings()}, {"finished", info}};
  const std::vector<std::vector<JoinRow>> lists = {Rows(), {Rows()[2]}};
  for (const auto& road : roads) {
    for (const std::vector<JoinRow>& rows : lists) {
      for (const bool link : {false, true}) {
        SCOPED_TRACE(std::string(road.name) + (link ? ", over a link, " : ", over a file, ") +
                     std::to_string(rows.size()) + " file(s)");
        const fs::path named = FDir / "out" / "joined.pdf";
        const fs::path real = link ? FDir / "elsewhere" / "real.pdf" : named;
        fs::remove(named);
        fs::remove(FDir / "elsewhere" / "real.pdf");
        testenv::WriteFile(real, "the old file");
        fs::permissions(real, link ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                   : fs::perms::owner_read | fs::perms::owner_write);
        if (link) fs::create_symlink(real, named);
        const auto modeBefore = fs::status(real).permissions();
        Messages messages;
        ASSERT_EQ(RunJoinJob(FLibrary, rows, Naming(named.string()), road.finish, messages.Hooks()),
                  JobOutcome::Done)
            << (messages.texts.empty() ? "" : messages.texts.front());
        EXPECT_EQ(fs::is_symlink(named), link);
        if (link) {
          EXPECT_EQ(fs::read_symlink(named), real);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
        EXPECT_EQ(fs::status(real).permissions(), modeBefore);
        EXPECT_EQ(pdforacle::PageCount(real), rows.size() == 1 ? 3 : 6);
        for (const auto& folder : {FDir / "out", FDir / "elsewhere"})
          for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.path() == named || entry.path() == real) << entry.path();
        ExpectNothingLeft();
      }
    }
  }
}

TEST(FinishSettings, ProblemsFoundBeforeARun) {
  FinishSettings finish = TextWatermarkAndAes();
  EXPECT_EQ(FinishSettingsProblem(finish), "");
  finish.values.repeatOpenPassword = "USER PW";  // the repeat must match exactly
  EXPECT_NE(FinishSettingsProblem(finish), "");
  finish.values.repeatOpenPassword = kUser;
  finish.values.repeatPermissionPassword = "";
  EXPECT_NE(FinishSettingsProblem(finish), "");
  finish.values.requirePermissionPassword = false;
  EXPECT_EQ(FinishSettingsProblem(finish), "");
  finish.values.openPassword = finish.values.repeatOpenPassword = "";
  EXPECT_NE(FinishSettingsProblem(finish), "");
  finish.values.enabledPassword = false;  // nothing of the security page counts then
  EXPECT_EQ(FinishSettingsProblem(finish), "");
  finish.values.textWatermark = false;
  finish.values.imageWatermark = true;
  EXPECT_NE(FinishSettingsProblem(finish), "");
  finish.picture = "jpeg";
  EXPECT_EQ(FinishSettingsProblem(finish), "");
}

TEST(FinishSettings, AnglesAndTransparency) {
  EXPECT_EQ(NormalizeAngle(-45), 315);
  EXPECT_EQ(NormalizeAngle(45), 45);
  EXPECT_EQ(NormalizeAngle(-180), 180);
  EXPECT_EQ(TransparencyOfOpacity(100), 0);
  EXPECT_EQ(TransparencyOfOpacity(30), 70);
  EXPECT_EQ(TransparencyOfOpacity(0), 100);
}

}  // namespace
}  // namespace folivane
