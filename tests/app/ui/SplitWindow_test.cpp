// The split window driven as a user drives it: a protected source opened with its password, split
// every 2 pages on the worker, the source reloaded with that password afterwards; a reversed range
// refused with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "app/core/ProfileFile.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmAnimate.h"
#include "app/ui/TfrmSplit.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/app/ui/ModalAnswer.h"
#include "tests/app/ui/StrengthRefusals.h"
#include "tests/support/FontCoverage.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using testing::ModalAnswers;

// Turns a filesystem path into the QString the window's methods take, by way of its narrow string
// form.
QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

// Each test runs in its own scratch folder, which serves as the home, configuration and runtime
// folder and holds a "program" folder whose default.xml profile the windows are built on.
class SplitWindowTest : public ::testing::Test {
 protected:
  // The environment members are initialised from FDir, so they rely on FDir being declared, and
  // therefore constructed, before them.
  SplitWindowTest()
      : FHome("HOME", FDir.Path().string()),
        FConfig("XDG_CONFIG_HOME", (FDir / "config").string()),
        FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    // The runtime folder is created here because only its path is set. The "program" folder is
    // what each test passes to the window's constructor.
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "program");
    SettingsValues profile;
    // Same-name outputs are overwritten. The title "From Split" is what
    // ProtectedSourceSplitEveryTwoPages later reads back from each piece with pdfinfo.
    profile.sameNameMode = kSameNameOverwrite;
    profile.addInfo = true;
    profile.title = "From Split";
    // An ASSERT cannot stand in a constructor, so a failed profile write is recorded and the test
    // goes on; projectValid() later shows whether the profile loaded.
    EXPECT_EQ(WriteProfile((FDir / "program" / "default.xml").string(), profile),
              ProfileWriteStatus::Written);
  }
  // Must stay above the ScopedEnvironment members: members are built in declaration order, and
  // their initialisers read FDir.
  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FHome, FConfig, FRuntime;
};

// The pieces of a protected source keep its protection and get the watermark all the same; with
// the profile's protection on, they get the profile's instead.
TEST_F(SplitWindowTest, ProtectedSourceSplitEveryTwoPages) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfinfo");
  // A five-page source is encrypted with qpdf's 256-bit mode, user password "pw" and owner
  // password "owner". RunExpecting is given {0} as the exit code it accepts.
  pdffixture::WritePdf({.name = "Src", .pages = 5}, FDir / "plain.pdf");
  pdforacle::RunExpecting({"qpdf", "--encrypt", "pw", "owner", "256", "--", (FDir / "plain.pdf").string(),
                           (FDir / "a.pdf").string()},
                          {0});
  TfrmSplit window(Q(FDir / "program"));
  ASSERT_TRUE(window.settings()->projectValid());
  {
    // The answer is queued and started before openSource, because opening a protected source shows
    // the password dialog modally and openSource does not return until that dialog closes.
    ModalAnswers answers;
    answers.then([](QWidget* Dialog) {
      Dialog->findChild<QLineEdit*>("edtPassword")->setText("pw");
      QTest::keyClick(Dialog->findChild<QLineEdit*>("edtPassword"), Qt::Key_Return);
    });
    answers.start();
    window.openSource(Q(FDir / "a.pdf"));
    // allAnswered() proves the password dialog was actually shown and answered.
    EXPECT_TRUE(answers.allAnswered());
  }
  EXPECT_EQ(window.sourcePassword(), "pw");
  EXPECT_EQ(window.findChild<QLabel*>("lblPagecount")->text(), "Total Page:  5");
  // The spin box's maximum follows the page count, so the step of 2 set next is in range.
  EXPECT_EQ(window.findChild<QSpinBox*>("edtEveryPage")->maximum(), 5);
  window.findChild<QSpinBox*>("edtEveryPage")->setValue(2);

  // Two passes on the same window and source. Without the profile's protection the pieces keep the
  // source's "pw" and 256-bit AES (revision 6). With it they get "profile" and 128-bit RC4
  // (revision 3).
  for (bool profileProtects : {false, true}) {
    SCOPED_TRACE(profileProtects ? "the profile's protection" : "the source's protection");
    SettingsValues v = window.settings()->values();
    // Each pass writes to its own folder.
    v.savePath = (FDir / (profileProtects ? "out2" : "out")).string();
    v.openFolderWhenDone = false;
    v.addWatermark = v.textWatermark = true;
    v.imageWatermark = false;
    v.watermarkText = "WMARK";
    v.font = {"DejaVu Sans", 24, 0, 1, 0};
    // The passwords are set in both passes but only count when the enable and open-password flags,
    // both tied to profileProtects, are on.
    v.enabledPassword = v.requireOpenPassword = profileProtects;
    v.openPassword = v.repeatOpenPassword = "profile";
    v.algorithm = kAlgorithmRC4128;
    window.settings()->setValues(v);
    // The spy is made before createPDF so that a finish signalled during the run is still caught.
    QSignalSpy finished(&window, &TfrmSplit::runFinished);
    window.createPDF();
    // createPDF hands the work to the worker and returns while it runs; the spy's wait keeps the
    // event loop turning until runFinished or 60 seconds.
    ASSERT_TRUE(window.running());
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(window.lastOutcome(), JobOutcome::Done);
    const auto& outputs = window.lastOutputs();
    ASSERT_EQ(outputs.size(), 3u);
    // Five pages in steps of 2 give two full pieces and a last one-page piece, named after the
    // source stem "a" and its page range: 1-2, 3-4, 5-5.
    const char* names[] = {"a_1-2.pdf", "a_3-4.pdf", "a_5-5.pdf"};
    const std::string user = profileProtects ? "profile" : "pw";
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(fs::path(outputs[k]).filename(), names[k]);
      const std::string shown =
          pdforacle::RunExpecting({"qpdf", "--show-encryption", "--password=" + user, outputs[k]}, {0}).out;
      // qpdf's "R = " line is the encryption revision: 3 for 128-bit RC4, 6 for 256-bit AES.
      EXPECT_NE(shown.find(profileProtects ? "R = 3" : "R = 6"), std::string::npos) << shown;
      EXPECT_EQ(pdforacle::RunTool({"qpdf", "--check", "--password=" + user, outputs[k]}).exitCode, 0);
      EXPECT_NE(pdforacle::RunExpecting({"pdfinfo", "-upw", user, outputs[k]}, {0}).out.find("From Split"),
                std::string::npos);
      const std::string text = pdforacle::RunExpecting({"pdftotext", "-upw", user, outputs[k], "-"}, {0}).out;
      // pdftotext ends every page with a form feed, so counting '\f' gives the page count;
      // a_1-2.pdf gives 2.
      const auto pages = std::count(text.begin(), text.end(), '\f');
      std::ptrdiff_t marks = 0;
      // Each further search starts one past the last hit. marks must equal pages, so every page
      // carries the watermark exactly once, for example 2 marks in a_1-2.pdf.
      for (size_t at = text.find("WMARK"); at != std::string::npos; at = text.find("WMARK", at + 1)) ++marks;
      EXPECT_EQ(marks, pages) << text;
    }
  }
  // Reloaded with its password, without a dialog; the spin values stay.
  EXPECT_EQ(window.findChild<QLabel*>("lblPagecount")->text(), "Total Page:  5");
  // After both runs the source was reopened with its stored password. No ModalAnswers is active
  // here, so a password dialog would block the test.
  EXPECT_EQ(window.findChild<QSpinBox*>("edtEveryPage")->value(), 2);
  // The create button is enabled again once the run has finished.
  EXPECT_TRUE(window.findChild<QPushButton*>("actCreatePDF")->isEnabled());
}

// In delete mode a From of 5 above a To of 3 is refused at once: a message box titled "Range
// Setting" appears, and no run starts.
TEST_F(SplitWindowTest, AReversedRangeIsRefused) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 5}, FDir / "a.pdf");
  TfrmSplit window(Q(FDir / "program"));
  window.openSource(Q(FDir / "a.pdf"));
  window.findChild<QRadioButton*>("rdRemovePages")->setChecked(true);
  window.findChild<QSpinBox*>("edtFrom2")->setValue(5);
  window.findChild<QSpinBox*>("edtTo2")->setValue(3);
  ModalAnswers answers;
  QString message, title;
  answers.then(testing::PressMessageBox(&message, &title));
  answers.start();
  window.createPDF();
  EXPECT_TRUE(answers.allAnswered());
  EXPECT_FALSE(window.running());
  EXPECT_EQ(message, "Page number is not valid, please check!");
  EXPECT_EQ(title, "Range Setting");
}

// A watermark text no installed face can draw refuses the run with a message. CJK text missing
// from the chosen Latin face still runs, drawn by another face.
TEST_F(SplitWindowTest, AWatermarkTextNoFontHoldsStopsTheRunAnotherFaceDrawsTheRest) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 2}, FDir / "a.pdf");
  // A private-use character no face the test sees holds; CJK text the chosen Latin face lacks.
  const std::string missing = testenv::CharacterNoFaceHolds();
  // The case depends on a character no face holds, so without one there is nothing to test.
  if (missing.empty()) GTEST_SKIP() << "every private-use candidate is held by some face";
  struct Case {
    std::string text;
    bool runs;
  };
  for (const Case& c : {Case{missing, false}, Case{"\u6C34\u5370", true}}) {
    SCOPED_TRACE(c.text);
    // A new window for each case, so the refused case leaves no state behind for the one that
    // runs.
    TfrmSplit window(Q(FDir / "program"));
    window.openSource(Q(FDir / "a.pdf"));
    SettingsValues v = window.settings()->values();
    v.savePath = (FDir / "out").string();
    v.openFolderWhenDone = false;
    v.addWatermark = v.textWatermark = true;
    v.watermarkText = c.text;
    v.font = {"Liberation Sans", 24, 0, 0, 0};
    window.settings()->setValues(v);
    ModalAnswers answers;
    QString message;
    if (!c.runs) {
      answers.then(testing::PressMessageBox(&message));
      answers.start();
      window.createPDF();
      EXPECT_TRUE(answers.allAnswered());
      EXPECT_FALSE(window.running());
      // The message quotes the watermark text exactly as it was set.
      EXPECT_EQ(message.toStdString(),
                "No installed font can draw the watermark text \"" + std::string(c.text) + "\".");
      // The refusal comes before any work, so not even the output folder is made.
      EXPECT_FALSE(fs::exists(FDir / "out"));
      EXPECT_TRUE(window.findChild<QPushButton*>("actCreatePDF")->isEnabled());
      continue;
    }
    QSignalSpy finished(&window, &TfrmSplit::runFinished);
    window.createPDF();
    ASSERT_TRUE(window.running());
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(window.lastOutcome(), JobOutcome::Done);
    // The two-page source gives two pieces.
    ASSERT_EQ(window.lastOutputs().size(), 2u);
    for (const std::string& out : window.lastOutputs()) {
      const std::string text = pdforacle::RunExpecting({"pdftotext", out, "-"}, {0}).out;
      // The CJK text extracts from every piece, so some face drew it although Liberation Sans was
      // chosen.
      EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
  }
}

// Runs "Split PDF" to its end; the outcome, Stopped when no run started.
JobOutcome RunSplit(TfrmSplit& Window) {
  QSignalSpy finished(&Window, &TfrmSplit::runFinished);
  Window.createPDF();
  // When createPDF refuses before starting, running() is already false, and this returns Stopped
  // without waiting on the spy.
  if (!Window.running()) return JobOutcome::Stopped;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(finished.wait(60000));
  return Window.lastOutcome();
}

// A password the chosen strength cannot store stops "Split PDF" before any work, in the words
// that say which characters each strength takes: no piece, no file aside, no output folder made.
// Each mode, at every strength the window offers, the open and the permissions password.
TEST_F(SplitWindowTest, APasswordTheStrengthCannotStoreStopsTheRunBeforeAnyWork) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 3}, FDir / "a.pdf");
  const std::string password = "Zo\u00EB \u03A9";  // PDFDocEncoding has the ë, not the Omega
  // Mode k is paired with strength case k, so each mode meets one case. The static_assert keeps
  // the two arrays the same length.
  const char* const modes[] = {"rdSplitEvery", "rdExtractpages", "rdRemovePages"};
  static_assert(std::size(modes) == std::size(testing::kStrengthRefusals));
  for (size_t k = 0; k < std::size(modes); ++k) {
    const testing::StrengthRefusal& c = testing::kStrengthRefusals[k];
    SCOPED_TRACE(modes[k]);
    TfrmSplit window(Q(FDir / "program"));
    window.openSource(Q(FDir / "a.pdf"));
    window.findChild<QRadioButton*>(modes[k])->setChecked(true);
    // Protecting turns protection on with the case's algorithm and puts the password, typed twice
    // alike, into the open or the permissions fields.
    SettingsValues v = testing::Protecting(window.settings()->values(), c, password);
    v.savePath = (FDir / "out").string();
    v.openFolderWhenDone = false;
    window.settings()->setValues(v);
    // Snapshot of the scratch folder, compared after the refusal to show that no file was set
    // aside.
    const auto before = testenv::FolderContents(FDir.Path());
    ModalAnswers answers;
    QString message, title;
    answers.then(testing::PressMessageBox(&message, &title));
    answers.start();
    EXPECT_EQ(RunSplit(window), JobOutcome::Stopped);
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_EQ(title, "Split PDF");
    // The message must equal PasswordStrengthProblem's text for this password name ("open" or
    // "edit"), password and strength.
    EXPECT_EQ(message.toStdString(), testing::RefusalOf(c, password));
    EXPECT_TRUE(message.contains("take only the characters of the PDF standard's own encoding"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("256-bit AES")) << "a strength the window does not offer";
    EXPECT_FALSE(fs::exists(FDir / "out"));
    EXPECT_EQ(testenv::FolderContents(FDir.Path()), before);
    EXPECT_TRUE(window.findChild<QPushButton*>("actCreatePDF")->isEnabled());
  }
}

// Add takes the From/To pair of the current mode: edtFrom and edtTo while extracting, edtFrom2 and
// edtTo2 while deleting. A run uses only the current pair and empties the list once it has written
// its output.
TEST_F(SplitWindowTest, TheRangeListHoldsTheModesPairForARun) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 5}, FDir / "a.pdf");
  pdffixture::WritePdf({.name = "One", .pages = 1}, FDir / "one.pdf");
  TfrmSplit window(Q(FDir / "program"));
  ASSERT_TRUE(window.settings()->projectValid());
  window.openSource(Q(FDir / "a.pdf"));
  SettingsValues v = window.settings()->values();
  v.savePath = (FDir / "out").string();
  v.openFolderWhenDone = false;
  window.settings()->setValues(v);
  auto* grid = window.findChild<QTableWidget*>("gridPages");
  ASSERT_NE(grid, nullptr);
  // The grid is a child of the window but is not shown in it.
  EXPECT_FALSE(grid->isVisibleTo(&window));
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "From (page)");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "To (page)");
  auto* add = window.findChild<QAction*>("actRangeAdd");
  auto* del = window.findChild<QAction*>("actRangeDel");
  auto* clear = window.findChild<QAction*>("actRangeClear");
  auto* from = window.findChild<QSpinBox*>("edtFrom");
  auto* to = window.findChild<QSpinBox*>("edtTo");
  auto* from2 = window.findChild<QSpinBox*>("edtFrom2");
  auto* to2 = window.findChild<QSpinBox*>("edtTo2");
  EXPECT_TRUE(add->isEnabled());
  // With an empty list only Add is enabled.
  EXPECT_FALSE(del->isEnabled() || clear->isEnabled());

  // Rows from the pair of the mode: extract's pair, then the delete pair.
  window.findChild<QRadioButton*>("rdExtractpages")->setChecked(true);
  from->setValue(1);
  to->setValue(1);
  add->trigger();
  window.findChild<QRadioButton*>("rdRemovePages")->setChecked(true);
  from2->setValue(4);
  to2->setValue(5);
  add->trigger();
  // One row from each mode: extract's 1-1, then delete's 4-5.
  EXPECT_EQ(window.pageRanges(), (std::vector<PageRange>{{1, 1}, {4, 5}}));
  EXPECT_TRUE(clear->isEnabled());
  struct Selection {
    int row;
    bool deletable;  // only a row after the first
  };
  // Selecting row 0 leaves Delete disabled and selecting row 1 enables it, so the first row cannot
  // be deleted.
  for (const Selection& s : {Selection{0, false}, Selection{1, true}}) {
    grid->selectRow(s.row);
    EXPECT_EQ(del->isEnabled(), s.deletable) << s.row;
  }
  // Row 1 is still selected, so {4, 5} is removed.
  del->trigger();
  EXPECT_EQ(window.pageRanges(), (std::vector<PageRange>{{1, 1}}));

  // A run uses exactly the current pair of its mode, whatever the list held; a run that wrote its
  // output leaves the list empty.
  struct Case {
    const char* mode;
    int first, last;
    std::vector<std::string> pages;
  };
  // From the five-page source: extracting 2-4 keeps pages 2, 3 and 4; deleting 2-3 keeps pages 1,
  // 4 and 5.
  const Case cases[] = {
      {"rdExtractpages", 2, 4, {"Src p2", "Src p3", "Src p4"}},
      {"rdRemovePages", 2, 3, {"Src p1", "Src p4", "Src p5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    add->trigger();  // a row the run must not use
    window.findChild<QRadioButton*>(c.mode)->setChecked(true);
    // Delete mode writes its bounds into edtFrom2/edtTo2, extract mode into edtFrom/edtTo.
    const bool remove = std::string(c.mode) == "rdRemovePages";
    (remove ? from2 : from)->setValue(c.first);
    (remove ? to2 : to)->setValue(c.last);
    ASSERT_EQ(RunSplit(window), JobOutcome::Done);
    ASSERT_EQ(window.lastOutputs().size(), 1u);
    const std::string out = window.lastOutputs()[0];
    // PageTexts gives one text per page of the single output.
    const auto texts = pdforacle::PageTexts(out);
    ASSERT_EQ(texts.size(), 3u);
    for (size_t page = 0; page < 3; ++page)
      EXPECT_NE(texts[page].find(c.pages[page]), std::string::npos) << texts[page];
    // The successful run emptied the list, which disables Clear.
    EXPECT_TRUE(window.pageRanges().empty());
    EXPECT_FALSE(clear->isEnabled());
    fs::remove(out);
  }

  // A run that writes nothing keeps its pair in the list.
  window.openSource(Q(FDir / "one.pdf"));
  window.findChild<QRadioButton*>("rdRemovePages")->setChecked(true);
  ModalAnswers answers;
  QString message;
  answers.then(testing::PressMessageBox(&message));
  answers.start();
  // Deleting 1-1 from a one-page source is refused, so RunSplit returns Stopped without waiting.
  EXPECT_EQ(RunSplit(window), JobOutcome::Stopped);
  EXPECT_TRUE(answers.allAnswered());
  // Deleting the only page would leave a file without pages: refused before anything is written.
  EXPECT_EQ(message.toStdString(), "Deleting pages 1 would leave \"" + (FDir / "one.pdf").string() +
                                       "\" without pages; nothing was written.");
  // This {1, 1} row is the refused run's own delete pair, kept because nothing was written.
  EXPECT_EQ(window.pageRanges(), (std::vector<PageRange>{{1, 1}}));
}

// With a bare program folder and empty HOME and XDG_CONFIG_HOME there is no valid profile. Delete
// and Clear then stay disabled even with two rows and row 1 selected, the state that enables
// Delete when a profile is present.
TEST_F(SplitWindowTest, WithoutAProfileTheRangeListCannotBeCleared) {
  fs::create_directories(FDir / "bare");
  // No configuration folder either: the delivered profile has nowhere to go.
  const testing::ScopedEnvironment noHome("HOME", ""), noConfig("XDG_CONFIG_HOME", "");
  TfrmSplit window(Q(FDir / "bare"));
  ASSERT_FALSE(window.settings()->projectValid());
  window.findChild<QAction*>("actRangeAdd")->trigger();
  window.findChild<QAction*>("actRangeAdd")->trigger();
  window.findChild<QTableWidget*>("gridPages")->selectRow(1);
  EXPECT_EQ(window.pageRanges().size(), 2u);
  EXPECT_FALSE(window.findChild<QAction*>("actRangeClear")->isEnabled());
  EXPECT_FALSE(window.findChild<QAction*>("actRangeDel")->isEnabled());
}

// A 2000-page source is split. The run is cancelled from the wait window once three entries are in
// the output folder, and the test checks what is left.
TEST_F(SplitWindowTest, CancelALongSplitFromTheWaitWindow) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::LabelledPages(FDir / "big.pdf", 2000);
  TfrmSplit window(Q(FDir / "program"));
  window.openSource(Q(FDir / "big.pdf"));
  SettingsValues v = window.settings()->values();
  v.savePath = (FDir / "out").string();
  v.openFolderWhenDone = false;
  window.settings()->setValues(v);
  QSignalSpy finished(&window, &TfrmSplit::runFinished);
  ModalAnswers answers;
  QString message;
  answers.then(testing::PressMessageBox(&message));  // the closing "cancelled" box
  answers.start();
  window.createPDF();
  ASSERT_TRUE(window.running());
  // The settings pages are disabled while the run is going.
  EXPECT_FALSE(window.settings()->isEnabled());
  // Cancel once a few outputs are there.
  while (window.running() &&
         std::distance(fs::directory_iterator(FDir / "out"), fs::directory_iterator()) < 3)
    QTest::qWait(5);
  // The wait window shown during the run is a child of the split window.
  auto* wait = window.findChild<TfrmAnimate*>();
  ASSERT_NE(wait, nullptr);
  wait->findChild<QPushButton*>("btnCancel")->click();
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(window.lastOutcome(), JobOutcome::Cancelled);
  EXPECT_EQ(message, "The run was cancelled.");
  EXPECT_LT(window.lastOutputs().size(), 2000u);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(FDir / "out")) {
    // rfind with position 0 tests for a prefix: no entry may start with ".Folivane", so no file is
    // left aside after the cancel.
    EXPECT_NE(entry.path().filename().string().rfind(".Folivane", 0), 0u) << entry.path();
    ++files;
  }
  // Every file in the folder is one of the reported outputs, and their counts match.
  EXPECT_EQ(files, window.lastOutputs().size());
  for (const std::string& out : window.lastOutputs()) EXPECT_EQ(pdforacle::PageCount(out), 1);
  EXPECT_TRUE(window.settings()->isEnabled());
  // Delivers pending deleteLater events, so the finished wait window is destroyed and no longer
  // found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<TfrmAnimate*>(), nullptr);
}

// A file holding only a PDF header: choosing it shows a message naming the file, the create button
// stays disabled, and a run is refused.
TEST_F(SplitWindowTest, ASourceThatCannotBeReadIsNamedWhenChosen) {
  testenv::WriteFile(FDir / "junk.pdf", "%PDF-1.4 nothing more");
  TfrmSplit window(Q(FDir / "program"));
  ModalAnswers answers;
  QString message;
  answers.then(testing::PressMessageBox(&message));
  answers.start();
  window.openSource(Q(FDir / "junk.pdf"));
  EXPECT_TRUE(answers.allAnswered());
  EXPECT_EQ(message.toStdString(), "Cannot read \"" + (FDir / "junk.pdf").string() +
                                       "\": the file is a PDF document damaged beyond repair.");
  EXPECT_FALSE(window.findChild<QPushButton*>("actCreatePDF")->isEnabled());
  EXPECT_EQ(RunSplit(window), JobOutcome::Stopped);
}

}  // namespace
}  // namespace folivane
