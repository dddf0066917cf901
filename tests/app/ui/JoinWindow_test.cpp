// The join window driven as a user drives it: files added (one protected, its password typed; one
// whose dialog is cancelled), rows moved by keyboard and by drag, a file dropped from outside,
// the settings set, "Create PDF" run on the worker; the output checked by qpdf and poppler; the
// list's cards painted at several widths.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "app/core/ProfileFile.h"
#include "app/ui/FileCardDelegate.h"
#include "app/ui/TFileListModel.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmMain.h"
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
using pdforacle::RunExpecting;
using pdforacle::RunTool;
using testing::ModalAnswers;

// QString::fromStdString reads the path's bytes as UTF-8, so a name whose bytes are not UTF-8
// comes out with replacement characters.
QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

// The returned answer types Password into the dialog's edtPassword field and presses Return. A
// failed ASSERT only leaves the lambda, so the test fails but the dialog stays open.
ModalAnswers::Answer TypePassword(const QString& Password) {
  return [Password](QWidget* Dialog) {
    auto* edit = Dialog->findChild<QLineEdit*>("edtPassword");
    ASSERT_NE(edit, nullptr);
    edit->setText(Password);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

// Sets HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR to folders inside the scratch folder. It also
// writes a default profile into the program folder that every window in these tests is opened
// with.
class JoinWindowTest : public ::testing::Test {
 protected:
  JoinWindowTest()
      : FHome("HOME", FDir.Path().string()),
        FConfig("XDG_CONFIG_HOME", (FDir / "config").string()),
        FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    // The runtime folder has to exist because the first test checks it afterwards: only folders
    // may be left in it once a run is over.
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "program");
    SettingsValues profile;
    profile.sameNameMode = kSameNameOverwrite;
    EXPECT_EQ(WriteProfile((FDir / "program" / "default.xml").string(), profile),
              ProfileWriteStatus::Written);
  }
  // Runs "Create PDF" and waits for its end.
  JobOutcome Run(TfrmMain& Window, ModalAnswers* Answers = nullptr) {
    // The spy is made before the trigger, so a finish signalled while the trigger runs is still
    // caught.
    QSignalSpy finished(&Window, &TfrmMain::runFinished);
    Window.findChild<QAction*>("actCreatePDF")->trigger();
    // A window that refuses to start is not running once the trigger returns, and that case comes
    // back as Stopped without waiting. In that case the Answers check below is never reached.
    if (!Window.running()) return JobOutcome::Stopped;
    // Waits up to 60 seconds for runFinished while the event loop runs. This lets the worker's
    // result reach the window before lastOutcome is read.
    EXPECT_TRUE(finished.wait(60000));
    if (Answers) {
      EXPECT_TRUE(Answers->allAnswered());
    }
    return Window.lastOutcome();
  }
  // Runs "Create PDF" where the window refuses to start; the message it shows.
  QString RefusedRunMessage(TfrmMain& Window) {
    // The refusal's message box opens during the trigger, so its answer has to be queued and
    // started before Run is called.
    ModalAnswers answers;
    QString message;
    answers.then(testing::PressMessageBox(&message));
    answers.start();
    EXPECT_EQ(Run(Window), JobOutcome::Stopped);
    EXPECT_TRUE(answers.allAnswered());
    return message;
  }
  // Lists each row's file name without its folder, in list order; the move and drop steps compare
  // against this.
  std::vector<std::string> ListedNames(TfrmMain& Window) {
    std::vector<std::string> names;
    for (const FileListRow& row : Window.fileList()->rows())
      names.push_back(QFileInfo(row.path).fileName().toStdString());
    return names;
  }

  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FHome, FConfig, FRuntime;
};

TEST_F(JoinWindowTest, BuildsTheListAndJoinsIt) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfinfo");
  pdffixture::WritePdf({.name = "Alpha", .pages = 2}, FDir / "a.pdf");
  pdffixture::WritePdf({.name = "Bravo", .pages = 1}, FDir / "plain-b.pdf");
  pdffixture::WritePdf({.name = "Charlie", .pages = 1}, FDir / "c.pdf");
  pdffixture::WritePdf({.name = "Delta", .pages = 1}, FDir / "plain-d.pdf");
  pdffixture::WritePdf({.name = "Echo", .pages = 1}, FDir / "e.pdf");
  // qpdf writes b.pdf and d.pdf as 128-bit AES copies of plain-b and plain-d, with the user
  // password secret. The plain copies are never listed.
  for (const char* name : {"b", "d"})
    RunExpecting({"qpdf", "--encrypt", "secret", "owner", "128", "--use-aes=y", "--",
                  (FDir / ("plain-" + std::string(name) + ".pdf")).string(),
                  (FDir / (std::string(name) + ".pdf")).string()},
                 {0});
  // These bytes are kept to show at the end that the join never writes to a protected source.
  const std::string protectedBytes = testenv::ReadFile(FDir / "b.pdf");

  TfrmMain window(Q(FDir / "program"));
  ASSERT_TRUE(window.settings()->projectValid());
  {
    ModalAnswers answers;
    answers.then(TypePassword("secret"));                    // b.pdf
    answers.then([](QWidget* Dialog) { Dialog->close(); });  // d.pdf: cancelled
    answers.start();
    // The answers are used in the order the dialogs open, which follows the order of the files.
    // Cancelling d.pdf's dialog leaves d.pdf out of the list, while c.pdf after it is still added.
    window.addFiles({Q(FDir / "a.pdf"), Q(FDir / "b.pdf"), Q(FDir / "d.pdf"), Q(FDir / "c.pdf")});
    EXPECT_TRUE(answers.allAnswered());
  }
  ASSERT_EQ(ListedNames(window), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
  EXPECT_EQ(window.fileList()->row(1).password, "secret");
  // A protected file's page count is read with the password that was typed for it.
  EXPECT_EQ(window.fileList()->row(1).pageCount, 1);
  EXPECT_EQ(window.fileList()->data(window.fileList()->index(0, 1), Qt::DisplayRole).toString(),
            "Page number: 2;");

  // Keyboard: c.pdf up by one (a, c, b).
  QTableView* view = window.fileView();
  view->selectRow(2);
  // updateActions runs after the selection changes, so actMoveup reflects the selected row before
  // it is triggered.
  window.updateActions();
  window.findChild<QAction*>("actMoveup")->trigger();
  ASSERT_EQ(ListedNames(window), (std::vector<std::string>{"a.pdf", "c.pdf", "b.pdf"}));
  // Drag: a.pdf to the end (c, b, a).
  QMimeData* rowData = window.fileList()->mimeData({window.fileList()->index(0, 0)});
  // Dropping the row's data at row 3, past the last of the three rows, moves a.pdf to the end. The
  // mime data is deleted here once the drop has taken it.
  window.fileList()->dropMimeData(rowData, Qt::MoveAction, 3, 0, {});
  delete rowData;
  ASSERT_EQ(ListedNames(window), (std::vector<std::string>{"c.pdf", "b.pdf", "a.pdf"}));
  // Dropped from a file manager at row 2 (c, b, e, a).
  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(Q(FDir / "e.pdf"))});
  // A CopyAction drop of a file URL inserts e.pdf at row 2. qWait lets queued work after the drop
  // run before the list is checked.
  window.fileList()->dropMimeData(&dropped, Qt::CopyAction, 2, 0, {});
  QTest::qWait(50);
  ASSERT_EQ(ListedNames(window), (std::vector<std::string>{"c.pdf", "b.pdf", "e.pdf", "a.pdf"}));

  SettingsValues v = window.settings()->values();
  v.savePath = (FDir / "out").string();
  v.openFolderWhenDone = false;
  v.addInfo = true;
  v.title = "Window Join";
  v.addWatermark = true;
  v.textWatermark = true;
  v.watermarkText = "WM";
  v.font = {"DejaVu Sans", 48, 0x0000FF, 1, 0};
  v.opacity = 30;
  v.rotation = 45;
  v.offsetUnits = kUnitInches;
  v.offsetLeft = 1;
  v.offsetTop = 2;
  v.enabledPassword = true;
  // Both passwords get matching repeats, so this run gets past the repeat check that the mismatch
  // test trips.
  v.requireOpenPassword = v.requirePermissionPassword = true;
  v.openPassword = v.repeatOpenPassword = "u";
  v.permissionPassword = v.repeatPermissionPassword = "o";
  v.algorithm = kAlgorithmAES128;
  // setValues comes before updateActions, so actCreatePDF reflects the new settings before Run
  // triggers it.
  window.settings()->setValues(v);
  window.updateActions();
  ASSERT_EQ(Run(window), JobOutcome::Done);
  const std::string out = window.lastOutput().toStdString();
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(fs::path(out).parent_path(), FDir / "out");
  // qpdf --check opens the output with the user password u. The owner password o must show AESv2,
  // qpdf's name for 128-bit AES.
  EXPECT_EQ(RunTool({"qpdf", "--check", "--password=u", out}).exitCode, 0);
  EXPECT_NE(RunExpecting({"qpdf", "--show-encryption", "--password=o", out}, {0}).out.find("AESv2"),
            std::string::npos);
  const std::string info = RunExpecting({"pdfinfo", "-upw", "u", out}, {0}).out;
  EXPECT_NE(info.find("Window Join"), std::string::npos) << info;
  // The five pages are c.pdf 1, b.pdf 1, e.pdf 1 and a.pdf 2.
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  const std::string text = RunExpecting({"pdftotext", "-upw", "u", out, "-"}, {0}).out;
  size_t at = 0;
  // Each marker is searched for from where the one before it was found, so the markers must appear
  // in the list's order after the move, the drag and the drop.
  for (const char* marker : {"Charlie p1", "Bravo p1", "Echo p1", "Alpha p1", "Alpha p2"}) {
    const size_t found = text.find(marker, at);
    EXPECT_NE(found, std::string::npos) << marker << " in " << text;
    if (found != std::string::npos) at = found;
  }
  // The protected source's bytes must be unchanged after the join.
  EXPECT_EQ(testenv::ReadFile(FDir / "b.pdf"), protectedBytes);
  // Only folders may remain under the runtime folder, so no file the run placed there outlives the
  // run.
  for (const auto& entry : fs::recursive_directory_iterator(FDir / "runtime"))
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  // The window is usable again.
  EXPECT_TRUE(window.centralWidget()->isEnabled());
  // Both the central widget and the action are enabled again once the run has ended.
  EXPECT_TRUE(window.findChild<QAction*>("actCreatePDF")->isEnabled());
}

TEST_F(JoinWindowTest, AMismatchedRepeatStopsTheRunWithAMessage) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Alpha", .pages = 1}, FDir / "a.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "a.pdf")});
  SettingsValues v = window.settings()->values();
  v.savePath = (FDir / "out").string();
  v.enabledPassword = v.requireOpenPassword = true;
  // The repeat differs only in letter case, so the run is refused only if the two are compared
  // with case taken into account.
  v.openPassword = "Abc";
  v.repeatOpenPassword = "aBC";
  window.settings()->setValues(v);
  window.updateActions();
  const QString message = RefusedRunMessage(window);
  EXPECT_TRUE(message.contains("repeat")) << message.toStdString();
  // The refusal comes before the output folder is made.
  EXPECT_FALSE(fs::exists(FDir / "out"));
  EXPECT_TRUE(window.centralWidget()->isEnabled());
}

// A password the chosen strength cannot store stops "Create PDF" before any work, in the words
// that say which characters each strength takes: no output, no file aside, not even the output
// folder is made. The open and the permissions password, at each strength the window offers.
TEST_F(JoinWindowTest, APasswordTheStrengthCannotStoreStopsTheRunBeforeAnyWork) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Alpha", .pages = 1}, FDir / "a.pdf");
  // The same password is tried at every strength in kStrengthRefusals. The expected message for
  // each strength comes from RefusalOf.
  const std::string password = "\u4E2D\u6587";
  for (const testing::StrengthRefusal& c : testing::kStrengthRefusals) {
    SCOPED_TRACE(c.algorithm);
    TfrmMain window(Q(FDir / "program"));
    window.addFiles({Q(FDir / "a.pdf")});
    SettingsValues v = testing::Protecting(window.settings()->values(), c, password);
    v.savePath = (FDir / "out").string();
    v.openFolderWhenDone = false;
    window.settings()->setValues(v);
    window.updateActions();
    // A snapshot of the whole scratch folder. An equal listing afterwards shows that nothing was
    // written anywhere, not only in out.
    const auto before = testenv::FolderContents(FDir.Path());
    const QString message = RefusedRunMessage(window);
    EXPECT_EQ(message.toStdString(), testing::RefusalOf(c, password));
    EXPECT_TRUE(message.contains("take only the characters of the PDF standard's own encoding"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("256-bit AES")) << "a strength the window does not offer";
    EXPECT_FALSE(fs::exists(FDir / "out"));
    EXPECT_EQ(testenv::FolderContents(FDir.Path()), before);
    EXPECT_TRUE(window.centralWidget()->isEnabled());
  }
}

TEST_F(JoinWindowTest, AWatermarkTextNoFontHoldsStopsTheRunAnotherFaceDrawsTheRest) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Alpha", .pages = 1}, FDir / "a.pdf");
  // A private-use character no face the test sees holds; CJK text the chosen Latin face lacks.
  const std::string missing = testenv::CharacterNoFaceHolds();
  if (missing.empty()) GTEST_SKIP() << "every private-use candidate is held by some face";
  struct Case {
    std::string text;
    bool runs;
  };
  for (const Case& c : {Case{"Mark " + missing, false}, Case{"\u6C34\u5370", true}}) {
    SCOPED_TRACE(c.text);
    TfrmMain window(Q(FDir / "program"));
    window.addFiles({Q(FDir / "a.pdf")});
    SettingsValues v = window.settings()->values();
    v.savePath = (FDir / "out").string();
    v.openFolderWhenDone = false;
    v.addWatermark = v.textWatermark = true;
    v.watermarkText = c.text;
    // Liberation Sans is named on purpose so that the second case's text has to be drawn by
    // another face.
    v.font = {"Liberation Sans", 24, 0, 0, 0};
    window.settings()->setValues(v);
    window.updateActions();
    ModalAnswers answers;
    QString message;
    // An answer is queued only when a refusal is expected; when the run goes ahead, no modal box
    // appears.
    if (!c.runs) {
      answers.then(testing::PressMessageBox(&message));
      answers.start();
    }
    const JobOutcome outcome = Run(window);
    if (!c.runs) {
      EXPECT_EQ(outcome, JobOutcome::Stopped);
      EXPECT_TRUE(answers.allAnswered());
      EXPECT_EQ(message.toStdString(),
                "No installed font can draw the watermark text \"" + std::string(c.text) + "\".");
      EXPECT_FALSE(fs::exists(FDir / "out"));
      EXPECT_TRUE(window.centralWidget()->isEnabled());
      continue;
    }
    ASSERT_EQ(outcome, JobOutcome::Done);
    const std::string out = window.lastOutput().toStdString();
    EXPECT_TRUE(pdforacle::QpdfCheck(out).ok);
    const std::string text = RunExpecting({"pdftotext", out, "-"}, {0}).out;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_NE(text.find("Alpha p1"), std::string::npos) << text;
  }
}

TEST_F(JoinWindowTest, AListedFileGoneBeforeTheRun) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Alpha", .pages = 1}, FDir / "a.pdf");
  pdffixture::WritePdf({.name = "Bravo", .pages = 1}, FDir / "b.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "a.pdf"), Q(FDir / "b.pdf")});
  // The file is removed after it was listed, so its row is still there and the run is what finds
  // it gone.
  fs::remove(FDir / "b.pdf");
  SettingsValues v = window.settings()->values();
  v.savePath = (FDir / "out").string();
  window.settings()->setValues(v);
  window.updateActions();
  ModalAnswers answers;
  QString message;
  answers.then(testing::PressMessageBox(&message));
  answers.start();
  // The run stops at the missing file, and its message names the same cause as the file's row.
  EXPECT_EQ(Run(window, &answers), JobOutcome::Stopped);
  // The message and the file's row name the same cause.
  const QString cause = "the file is not there (No such file or directory)";
  EXPECT_EQ(message, "Cannot read \"" + Q(FDir / "b.pdf") + "\": " + cause + ".");
  TFileListModel* list = window.fileList();
  EXPECT_EQ(list->data(list->index(1, colPagecount), Qt::DisplayRole).toString(),
            "The file is not there (No such file or directory)");
  EXPECT_EQ(list->data(list->index(0, colPagecount), Qt::DisplayRole).toString(), "Page number: 1;");
  // out exists but is empty: the output folder is made before the sources are found unreadable,
  // and nothing is written into it.
  EXPECT_TRUE(fs::is_empty(FDir / "out"));
  EXPECT_TRUE(window.centralWidget()->isEnabled());
  // Back in its place, the file's row shows its pages again.
  pdffixture::WritePdf({.name = "Bravo", .pages = 1}, FDir / "b.pdf");
  // recheckFiles reads the rows again, so the restored file's row shows its page count.
  window.recheckFiles();
  EXPECT_EQ(list->data(list->index(1, colPagecount), Qt::DisplayRole).toString(), "Page number: 1;");
}

// A file whose name is not UTF-8: dropped from a file manager, its URL keeps the name's bytes, so
// its row reads it and the join takes it. The same name as Qt decodes it (U+FFFD for each such
// byte, as the command line or a typed name gives it) leads to no file, and its row says that the
// name could not be read as it is, not that the file is gone.
TEST_F(JoinWindowTest, ADroppedNameThatIsNotUtf8IsReadAndJoined) {
  REQUIRE_FIXTURE_TOOLS();
  // The name holds bytes that are not UTF-8, so the file can be reached only under those raw
  // bytes.
  const fs::path alpha = FDir / "caf\xE9-\xFF.pdf";
  pdffixture::WritePdf({.name = "Alpha", .pages = 2}, alpha);
  pdffixture::WritePdf({.name = "Bravo", .pages = 1}, FDir / "b.pdf");
  TfrmMain window(Q(FDir / "program"));
  const QByteArray bytes = QByteArray::fromStdString(alpha.string());
  QMimeData dropped;
  // The URL is built from the percent-encoded raw bytes, keeping the slashes, so it carries the
  // bytes rather than a decoded name.
  dropped.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
  window.fileList()->dropMimeData(&dropped, Qt::CopyAction, 0, 0, {});
  QTest::qWait(50);
  // QFile::decodeName of the same bytes gives replacement characters, so this second row points at
  // a name no file has; b.pdf becomes the third row.
  window.addFiles({QFile::decodeName(bytes), Q(FDir / "b.pdf")});
  TFileListModel* list = window.fileList();
  ASSERT_EQ(list->rowCount(), 3);
  const auto cell = [list](int Row, int Column) {
    return list->data(list->index(Row, Column), Qt::DisplayRole).toString().toStdString();
  };
  // EF BF BD is U+FFFD in UTF-8, so both rows show the same replaced name even though only the
  // first one reaches the file.
  const std::string shown = "caf\xEF\xBF\xBD-\xEF\xBF\xBD.pdf";
  EXPECT_EQ(cell(0, colFileName), shown);
  ASSERT_EQ(cell(0, colPagecount), "Page number: 2;");
  EXPECT_EQ(cell(1, colFileName), shown);
  EXPECT_EQ(cell(1, colPagecount),
            "The name could not be read as it is (bytes of it that are not UTF-8 were replaced)");
  EXPECT_EQ(cell(2, colPagecount), "Page number: 1;");
  // Reading the rows again keeps the dropped file readable, so the raw bytes are kept across
  // rechecks.
  window.recheckFiles();
  ASSERT_EQ(cell(0, colPagecount), "Page number: 2;");

  // The unreadable row is removed, so the join takes only the dropped file and b.pdf.
  list->removeFile(1);
  SettingsValues v = window.settings()->values();
  v.savePath = (FDir / "out").string();
  v.openFolderWhenDone = false;
  window.settings()->setValues(v);
  window.updateActions();
  ASSERT_EQ(Run(window), JobOutcome::Done);
  std::vector<std::string> texts = pdforacle::PageTexts(alpha);
  texts.push_back(pdforacle::PageTexts(FDir / "b.pdf").front());
  // The output's page texts must equal the dropped file's two pages followed by b.pdf's one page.
  EXPECT_EQ(pdforacle::PageTexts(window.lastOutput().toStdString()), texts);
}

TEST_F(JoinWindowTest, TheListShowsEachFilesNameAndSaysWhyAFileCannotBeRead) {
  REQUIRE_FIXTURE_TOOLS();
  for (const char* name : {"one", "two", "three"})
    pdffixture::WritePdf({.name = name, .pages = 1}, FDir / (std::string(name) + ".pdf"));
  testenv::WriteFile(FDir / "broken.pdf", "not a PDF at all");
  testenv::WriteFile(FDir / "empty.pdf", "");
  // cut.pdf is a truncated copy of one.pdf, giving a file that looks like a PDF but is damaged.
  pdffixture::MakeVariant(FDir / "one.pdf", pdffixture::Variant::Truncated, FDir / "cut.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "one.pdf"), Q(FDir / "two.pdf"), Q(FDir / "three.pdf"), Q(FDir / "broken.pdf"),
                   Q(FDir / "empty.pdf"), Q(FDir / "cut.pdf"), Q(FDir / "gone.pdf")});
  TFileListModel* list = window.fileList();
  ASSERT_EQ(list->rowCount(), 7);
  const auto cell = [list](int Row, int Column) {
    return list->data(list->index(Row, Column), Qt::DisplayRole).toString().toStdString();
  };
  const char* names[] = {"one.pdf", "two.pdf", "three.pdf", "broken.pdf", "empty.pdf", "cut.pdf", "gone.pdf"};
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(cell(row, colFileName), names[row]);
    EXPECT_EQ(cell(row, colLocation), "File location: " + (FDir / names[row]).string());
  }
  // Each row that cannot be read says why, in place of its page count.
  const char* shown[] = {"Page number: 1;",
                         "Page number: 1;",
                         "Page number: 1;",
                         "The file is not a PDF document",
                         "The file is empty",
                         "The file is a PDF document damaged beyond repair",
                         "The file is not there (No such file or directory)"};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(cell(row, colPagecount), shown[row]) << names[row];
  // A file removed after it was added: its row says so once the window looks again.
  fs::remove(FDir / "two.pdf");
  // recheckFiles reads the rows again: only two.pdf's row changes, and one.pdf's row keeps its
  // count.
  window.recheckFiles();
  EXPECT_EQ(cell(1, colPagecount), "The file is not there (No such file or directory)");
  EXPECT_EQ(cell(0, colPagecount), "Page number: 1;");
  // The card is drawn in the name's column: three rows from one folder read apart.
  for (int column = 0; column < FileListColumnCount; ++column)
    EXPECT_EQ(window.fileView()->isColumnHidden(column), column != colFileName) << column;
}

// A card's texts side by side keep a gap, and a text longer than its place is shortened rather
// than run into its neighbour, at every width of the list, with and without its scroll bar: what
// is painted on a card's line lies within the places of that line's texts.
TEST_F(JoinWindowTest, CardTextsKeepApartAtEveryWidth) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Card", .pages = 3}, FDir / "card.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "card.pdf")});
  TFileListModel* list = window.fileList();
  ASSERT_EQ(list->rowCount(), 1);
  FileListRow card = list->row(0);
  // Long texts on one card force shortening; the brief copy makes every other row short.
  card.title = "The Complete Annual Report of the Society of the Long Title Writer document";
  card.author = "Corpus Author of Many Names and Many Places";
  card.subject = "A subject that goes on well past any column it is given";
  list->setRow(0, card);
  FileListRow brief = card;
  brief.title = "Short";
  brief.author = "Ann";
  brief.subject = "S";
  QTableView* view = window.fileView();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Two rows fit without a scroll bar and twelve need one, which narrows the viewport. Each width
  // is tried with both row counts.
  for (const int rows : {2, 12}) {
    while (list->rowCount() < rows) list->insertFile(list->rowCount(), list->rowCount() % 2 ? brief : card);
    for (const int width : {480, 720, 1100}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(width) + " wide");
      window.resize(width, 460);
      QTest::qWait(20);
      view->clearSelection();
      view->setCurrentIndex({});
      // This fixes which case is being checked: the scroll bar shows only with twelve rows.
      ASSERT_EQ(view->verticalScrollBar()->isVisible(), rows == 12);
      const QImage painted = view->viewport()->grab().toImage();
      // A device pixel ratio of 1 makes the image's pixels match the logical coordinates of
      // visualRect and of the places.
      ASSERT_EQ(painted.devicePixelRatio(), 1);
      const QRgb background = view->palette().color(QPalette::Base).rgb();
      // The gap required between texts that sit next to each other is two space widths in the
      // view's font.
      const int space = view->fontMetrics().horizontalAdvance(' ');
      int seen = 0;  // cards wholly in view
      for (int row = 0; row < rows; ++row) {
        const QModelIndex index = list->index(row, colFileName);
        QStyleOptionViewItem option;
        option.rect = view->visualRect(index);
        // Only cards wholly inside the grabbed image are checked and counted; cards partly
        // scrolled out are skipped.
        if (!painted.rect().contains(option.rect)) continue;
        ++seen;
        // The option is filled with the view's font and metrics, so that cardTexts lays out the
        // places for the same font the view paints with.
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        const QList<FileCardDelegate::CardText> texts = FileCardDelegate::cardTexts(option, index);
        std::map<int, std::vector<FileCardDelegate::CardText>> lines;
        for (const FileCardDelegate::CardText& text : texts) {
          const QString whole = index.sibling(row, text.column).data().toString();
          const QFontMetrics metrics(text.font);
          // The shown text fits its place. It equals the whole text when the whole fits, and
          // otherwise it carries an ellipsis (U+2026).
          EXPECT_LE(metrics.horizontalAdvance(text.shown), text.place.width()) << text.column;
          if (metrics.horizontalAdvance(whole) <= text.place.width()) {
            EXPECT_EQ(text.shown, whole) << text.column;
          } else {
            EXPECT_TRUE(text.shown.contains(QChar(0x2026))) << text.shown.toStdString();
          }
          // Texts are grouped into lines by the top edge of their place.
          lines[text.place.top()].push_back(text);
        }
        for (auto& [top, line] : lines) {
          std::sort(line.begin(), line.end(),
                    [](const auto& A, const auto& B) { return A.place.left() < B.place.left(); });
          // QRect::right() is left() + width() - 1, so right() + 1 is the first pixel after a
          // place. Places spanning 10..99 and starting at 110 leave a gap of 10.
          for (size_t k = 1; k < line.size(); ++k)
            EXPECT_GE(line[k].place.left() - (line[k - 1].place.right() + 1), 2 * space)
                << line[k - 1].column << " and " << line[k].column;
          // Painted only within the line's places (a pixel of slack for the glyphs' edges).
          const QRect band = line.front().place;
          for (int y = band.top(); y <= band.bottom(); ++y) {
            // Scans from the line's left edge to the card's right edge. Any pixel that is not
            // background must lie within one pixel of some text's place.
            for (int x = band.left(); x <= option.rect.right(); ++x) {
              if (painted.pixel(x, y) == background) continue;
              const bool inside = std::any_of(line.begin(), line.end(), [x](const auto& Text) {
                return x >= Text.place.left() - 1 && x <= Text.place.right() + 1;
              });
              ASSERT_TRUE(inside) << "row " << row << " painted at " << x << "," << y;
            }
          }
        }
      }
      // At each width, at least three cards, or every card when there are fewer, must be wholly in
      // view.
      EXPECT_GE(seen, std::min(rows, 3));
    }
  }
}

// The about panel closes by mouse and keyboard, and gives the focus back where it was.
TEST_F(JoinWindowTest, TheAboutPanelShowsUntilOk) {
  TfrmMain window(Q(FDir / "program"));
  window.resize(667, 499);
  ASSERT_FALSE(window.aboutPanel()->isVisible());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* ok = window.aboutPanel()->findChild<QPushButton*>("btnAboutOK");
  ASSERT_NE(ok, nullptr);
  const auto typeKey = [](Qt::Key Key) { QTest::keyClick(QApplication::focusWidget(), Key); };
  struct Case {
    const char* how;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"click OK", [ok] { QTest::mouseClick(ok, Qt::LeftButton); }},
      {"Escape", [&] { typeKey(Qt::Key_Escape); }},
      {"Return", [&] { typeKey(Qt::Key_Return); }},
      {"Enter", [&] { typeKey(Qt::Key_Enter); }},
      {"Space on OK", [&] { typeKey(Qt::Key_Space); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Focus goes to the list before the panel opens, so the test can see it come back there after
    // each way of closing.
    window.fileView()->setFocus();
    window.findChild<QAction*>("actAbout")->trigger();
    ASSERT_TRUE(window.aboutPanel()->isVisible());
    EXPECT_EQ(window.aboutPanel()->findChild<QLabel*>("lblAboutName")->text(), "Folivane 1.1");
    EXPECT_TRUE(window.rect().contains(window.aboutPanel()->geometry()));
    // Opening the panel moves the focus onto its OK button.
    EXPECT_EQ(QApplication::focusWidget(), ok);
    c.close();
    EXPECT_FALSE(window.aboutPanel()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.fileView());
  }

  // From a list with rows, Tab goes on through the window's controls to OK.
  for (const char* name : {"one.pdf", "two.pdf", "three.pdf"}) testenv::WriteFile(FDir / name, "not a PDF");
  // Files that are not PDFs still get rows, which is enough for Tab to have a list with rows to
  // pass through.
  window.addFiles({Q(FDir / "one.pdf"), Q(FDir / "two.pdf"), Q(FDir / "three.pdf")});
  ASSERT_EQ(window.fileList()->rowCount(), 3);
  window.findChild<QAction*>("actAbout")->trigger();
  window.fileView()->setFocus();
  window.fileView()->setCurrentIndex(window.fileList()->index(0, colFileName));
  // Tab is pressed at most 30 times and stops once OK has the focus. The check after the loop
  // fails if 30 presses were not enough.
  for (int press = 0; press < 30 && QApplication::focusWidget() != ok; ++press) typeKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), ok);
  typeKey(Qt::Key_Return);
  EXPECT_FALSE(window.aboutPanel()->isVisible());
}

TEST_F(JoinWindowTest, AFirstStartWithAnEmptyHomeJoins) {
  REQUIRE_FIXTURE_TOOLS();
  const fs::path home = FDir / "newuser";
  fs::create_directories(home);
  // HOME points at an empty folder, and XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR are empty, so the
  // paths expected below are built from HOME.
  const testing::ScopedEnvironment emptyHome("HOME", home.string()), noConfig("XDG_CONFIG_HOME", ""),
      noDocuments("XDG_DOCUMENTS_DIR", "");
  pdffixture::WritePdf({.name = "First", .pages = 1}, FDir / "first.pdf");
  pdffixture::WritePdf({.name = "Second", .pages = 2}, FDir / "second.pdf");
  fs::create_directories(FDir / "bare");  // a program folder without "default.xml"
  TfrmMain window(Q(FDir / "bare"));
  ASSERT_TRUE(window.settings()->projectValid());
  // With no profile in the program folder, the window writes one under HOME's .config folder.
  EXPECT_TRUE(fs::exists(home / ".config" / "Folivane" / "default.xml"));
  SettingsValues v = window.settings()->values();
  v.openFolderWhenDone = false;
  window.settings()->setValues(v);
  window.addFiles({Q(FDir / "first.pdf"), Q(FDir / "second.pdf")});
  window.updateActions();
  ASSERT_EQ(Run(window), JobOutcome::Done);
  const fs::path out = window.lastOutput().toStdString();
  // No save path was set, so the output is written to a Folivane folder inside HOME.
  EXPECT_EQ(out.parent_path(), home / "Folivane");
  EXPECT_EQ(pdforacle::PageCount(out), 3);
}

TEST_F(JoinWindowTest, AnOutputFolderThatCannotBeWrittenIsNamed) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "One", .pages = 1}, FDir / "one.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "one.pdf")});
  SettingsValues v = window.settings()->values();
  v.savePath = "/proc";  // a folder that not even root can make files in
  v.openFolderWhenDone = false;
  window.settings()->setValues(v);
  window.updateActions();
  // The run is refused before any work, and the message names the folder exactly as it was set.
  const QString message = RefusedRunMessage(window);
  EXPECT_EQ(message, "The output folder \"/proc\" cannot be written.");
}

}  // namespace
}  // namespace folivane
