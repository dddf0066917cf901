// What both windows show of a file and when they read it again: the page count and information
// read by the split's page walk (a deep tree of many pages, a protected file asked for its password
// until it is right), a protection the engine does not read named without a password dialog, the
// join list's rows read again when their file changed and emptied when it is gone, and a split
// source gone or changed since it was opened, found when "Split PDF" is pressed (one whose page
// count changed is split only once the user was told).
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>

#include "app/core/ProfileFile.h"
#include "app/core/UnreadableFile.h"
#include "app/ui/TFileListModel.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/app/ui/ModalAnswer.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using testing::ModalAnswers;

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

ModalAnswers::Answer TypePassword(const QString& Password) {
  return [Password](QWidget* Dialog) {
    auto* edit = Dialog->findChild<QLineEdit*>("edtPassword");
    ASSERT_NE(edit, nullptr);
    edit->setText(Password);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

// A one-page file whose trailer names Encrypt.
std::string OnePageProtectedBy(const std::string& Encrypt) {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.StartXRef(
      pdf.ClassicSection(pdf.InUseRows(), "/Size 4 /Root 1 0 R /Encrypt " + Encrypt + " /ID [<01> <01>]"));
  return pdf.bytes;
}

class FileFactsTest : public ::testing::Test {
 protected:
  FileFactsTest()
      : FHome("HOME", FDir.Path().string()),
        FConfig("XDG_CONFIG_HOME", (FDir / "config").string()),
        FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "program");
    SettingsValues profile;
    profile.sameNameMode = kSameNameOverwrite;
    profile.savePath = (FDir / "out").string();
    profile.openFolderWhenDone = false;
    EXPECT_EQ(WriteProfile((FDir / "program" / "default.xml").string(), profile),
              ProfileWriteStatus::Written);
  }
  std::string Cell(TfrmMain& Window, int Row, int Column) {
    TFileListModel* list = Window.fileList();
    return list->data(list->index(Row, Column), Qt::DisplayRole).toString().toStdString();
  }
  std::string Label(QWidget& Window, const char* Name) {
    return Window.findChild<QLabel*>(Name)->text().toStdString();
  }

  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FHome, FConfig, FRuntime;
};

// As folivane-cli names them: no password dialog, which no password could ever satisfy.
TEST_F(FileFactsTest, AProtectionTheEngineDoesNotReadIsNamedWithoutAPasswordDialog) {
  struct Case {
    const char* file;
    const char* encrypt;
  };
  const Case cases[] = {
      {"pubsec.pdf", "<< /Filter /Adobe.PubSec /V 4 /R 4 >>"},
      {"r9.pdf", "<< /Filter /Standard /V 5 /R 9 /Length 256 /O <00> /U <00> /OE <00> /UE <00> /P -4 >>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = FDir / c.file;
    testenv::WriteFile(file, OnePageProtectedBy(c.encrypt));
    const std::string reason = "the file is protected by a method this program does not read";
    ASSERT_EQ(UnreadableReason(file.string()), reason);
    {
      TfrmMain window(Q(FDir / "program"));
      ModalAnswers answers;
      QStringList seen;
      answers.then(testing::RecordAndClose(&seen));
      answers.start();
      window.addFiles({Q(file)});
      QTest::qWait(50);
      EXPECT_EQ(seen, QStringList{});
      ASSERT_EQ(window.fileList()->rowCount(), 1);
      EXPECT_EQ(Cell(window, 0, colPagecount),
                "The file is protected by a method this program does not read");
    }
    {
      TfrmSplit window(Q(FDir / "program"));
      ModalAnswers answers;
      QStringList seen;
      answers.then(testing::RecordAndClose(&seen));
      answers.then(testing::RecordAndClose(&seen));
      answers.start();
      window.openSource(Q(file));
      QTest::qWait(50);
      EXPECT_EQ(seen, QStringList{Q("Cannot read \"" + file.string() + "\": " + reason + ".")});
      EXPECT_FALSE(window.findChild<QPushButton*>("actCreatePDF")->isEnabled());
    }
  }
}

// A source name Qt decoded with U+FFFD for a byte that is not UTF-8 (as a typed name or the
// command line gives it) leads to no file: the split window says the name could not be read as it
// is, though a file is there under the bytes.
TEST_F(FileFactsTest, ASplitSourceNameDecodedWithReplacementsIsNotAFileThatIsGone) {
  REQUIRE_FIXTURE_TOOLS();
  const fs::path file = FDir / "bad\xFFname.pdf";
  pdffixture::WritePdf({.name = "Bad", .pages = 1}, file);
  const QString decoded = QFile::decodeName(QByteArray::fromStdString(file.string()));
  TfrmSplit window(Q(FDir / "program"));
  ModalAnswers answers;
  QStringList seen;
  answers.then(testing::RecordAndClose(&seen));
  answers.start();
  window.openSource(decoded);
  QTest::qWait(50);
  EXPECT_EQ(seen, QStringList{"Cannot read \"" + decoded +
                              "\": the name could not be read as it is (bytes of it that are not UTF-8 were "
                              "replaced)."});
}

// Counted by the page walk, as the split counts: a deep tree, protected, opened with its password
// once a wrong one was refused.
TEST_F(FileFactsTest, ADeepProtectedTreeIsCountedOnceItsPasswordIsRight) {
  REQUIRE_FIXTURE_TOOLS();
  constexpr int kPages = 12000;
  pdffixture::WritePdf({.name = "Deep", .pages = kPages, .deepTree = true, .title = "Deep Title"},
                       FDir / "plain.pdf");
  pdforacle::RunExpecting({"qpdf", "--encrypt", "pw", "owner", "128", "--use-aes=y", "--",
                           (FDir / "plain.pdf").string(), (FDir / "deep.pdf").string()},
                          {0});
  ASSERT_EQ(
      pdforacle::RunExpecting({"qpdf", "--show-npages", "--password=pw", (FDir / "deep.pdf").string()}, {0})
          .out,
      std::to_string(kPages) + "\n");
  {
    TfrmSplit window(Q(FDir / "program"));
    ModalAnswers answers;
    QString refused;
    answers.then(TypePassword("wrong"));
    answers.then(testing::PressMessageBox(&refused));
    answers.then(TypePassword("pw"));
    answers.start();
    window.openSource(Q(FDir / "deep.pdf"));
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_EQ(refused, "Invalid password, please enter again");
    EXPECT_EQ(window.sourcePassword(), "pw");
    EXPECT_EQ(Label(window, "lblPagecount"), "Total Page:  " + std::to_string(kPages));
    EXPECT_EQ(Label(window, "lblpdfTitle"), "Title:  Deep Title");
    EXPECT_EQ(window.findChild<QSpinBox*>("edtTo")->maximum(), kPages);
  }
  {
    TfrmMain window(Q(FDir / "program"));
    ModalAnswers answers;
    answers.then(TypePassword("pw"));
    answers.start();
    window.addFiles({Q(FDir / "deep.pdf"), Q(FDir / "plain.pdf")});
    EXPECT_TRUE(answers.allAnswered());
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(Cell(window, row, colPagecount), "Page number: " + std::to_string(kPages) + ";");
      EXPECT_EQ(Cell(window, row, colTitle), "Deep Title");
    }
    EXPECT_EQ(window.fileList()->row(0).password, "pw");
  }
}

// A row is read again when its file's size or time changed, and keeps nothing of an earlier read
// once its file is gone.
TEST_F(FileFactsTest, ListedRowsAreReadAgainWhenTheirFileChanged) {
  REQUIRE_FIXTURE_TOOLS();
  const auto write = [this](const char* Name, int Pages, const char* Title) {
    pdffixture::WritePdf({.name = Name, .pages = Pages, .title = Title}, FDir / Name);
  };
  write("replaced.pdf", 2, "Old");
  testenv::WriteFile(FDir / "empty.pdf", "");
  write("removed.pdf", 3, "Gone Soon");
  write("kept.pdf", 1, "Kept");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles(
      {Q(FDir / "replaced.pdf"), Q(FDir / "empty.pdf"), Q(FDir / "removed.pdf"), Q(FDir / "kept.pdf")});
  ASSERT_EQ(Cell(window, 0, colPagecount), "Page number: 2;");
  ASSERT_EQ(Cell(window, 1, colPagecount), "The file is empty");
  ASSERT_EQ(Cell(window, 2, colTitle), "Gone Soon");
  ASSERT_FALSE(Cell(window, 2, colFilesize).empty());

  write("replaced.pdf", 5, "New");
  write("empty.pdf", 4, "Filled");
  fs::remove(FDir / "removed.pdf");
  window.recheckFiles();
  struct Row {
    const char* pages;
    const char* title;
    bool sized;
  };
  const Row rows[] = {
      {"Page number: 5;", "New", true},
      {"Page number: 4;", "Filled", true},
      {"The file is not there (No such file or directory)", "", false},
      {"Page number: 1;", "Kept", true},
  };
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(window, row, colPagecount), rows[row].pages);
    EXPECT_EQ(Cell(window, row, colTitle), rows[row].title);
    EXPECT_EQ(Cell(window, row, colFilesize).empty(), !rows[row].sized);
  }
  EXPECT_EQ(window.fileList()->row(0).size, static_cast<qint64>(fs::file_size(FDir / "replaced.pdf")));
}

// "Split PDF" looks at the source first: one gone since it was opened is named and nothing runs;
// one that changed and kept its page count is read again and split as it is now.
TEST_F(FileFactsTest, ASplitSourceGoneOrChangedIsFoundWhenSplitIsPressed) {
  REQUIRE_FIXTURE_TOOLS();
  const fs::path source = FDir / "a.pdf";
  pdffixture::WritePdf({.name = "Old", .pages = 5}, source);
  TfrmSplit window(Q(FDir / "program"));
  window.openSource(Q(source));
  ASSERT_EQ(Label(window, "lblPagecount"), "Total Page:  5");

  fs::remove(source);
  {
    ModalAnswers answers;
    QStringList seen;
    answers.then(testing::RecordAndClose(&seen));
    answers.start();
    auto* split = window.findChild<QPushButton*>("actCreatePDF");
    ASSERT_TRUE(split->isEnabled());
    split->click();
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_FALSE(window.running());
    EXPECT_EQ(seen, QStringList{"Cannot read \"" + Q(source) +
                                "\": the file is not there (No such file or directory)."});
    EXPECT_FALSE(fs::exists(FDir / "out"));
  }

  pdffixture::WritePdf({.name = "New", .pages = 5, .title = "New Title"}, source);
  QSignalSpy finished(&window, &TfrmSplit::runFinished);
  window.createPDF();
  ASSERT_TRUE(window.running());
  ASSERT_TRUE(finished.wait(60000));
  ASSERT_EQ(window.lastOutcome(), JobOutcome::Done);
  EXPECT_EQ(Label(window, "lblpdfTitle"), "Title:  New Title");
  ASSERT_EQ(window.lastOutputs().size(), 5u);
  for (int k = 0; k < 5; ++k) {
    const auto texts = pdforacle::PageTexts(window.lastOutputs()[k]);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("New p" + std::to_string(k + 1)), std::string::npos) << texts[0];
  }
}

// The pages a user chose are pages of the file as it was: a source whose page count changed since
// is split in no mode. The run is refused with the new count before anything is written, no folder
// is shown, the status line is empty, and the page boxes show the new pages; pressed again, the
// window splits the new file by what the boxes now say.
TEST_F(FileFactsTest, ASplitSourceWhosePageCountChangedIsNotSplitUntilThePagesAreChosenAgain) {
  REQUIRE_FIXTURE_TOOLS();
  struct Mode {
    const char* button;
    std::vector<std::pair<const char*, int>> boxes;  // page box and value, chosen on 5 pages
    int pagesAfter;                                  // the first output's pages on the 2-page file
  };
  const Mode modes[] = {
      {"rdSplitEvery", {{"edtEveryPage", 4}}, 2},
      {"rdExtractpages", {{"edtFrom", 4}, {"edtTo", 5}}, 1},
      {"rdRemovePages", {{"edtFrom2", 4}, {"edtTo2", 5}}, 1},
  };
  const fs::path source = FDir / "a.pdf", out = FDir / "out";
  const auto listing = [&out] {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& entry : fs::directory_iterator(out))
      files[entry.path().string()] = entry.last_write_time();
    return files;
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.button);
    fs::remove_all(out);
    pdffixture::WritePdf({.name = "Old", .pages = 5}, source);
    TfrmSplit window(Q(FDir / "program"));
    QStringList opened;
    window.setFolderOpener([&opened](const QString& Folder, std::function<void(bool)> Done) {
      opened << Folder;
      Done(true);
    });
    SettingsValues v = window.settings()->values();
    v.savePath = out.string();
    v.openFolderWhenDone = true;
    window.settings()->setValues(v);
    window.openSource(Q(source));
    window.findChild<QRadioButton*>(mode.button)->setChecked(true);
    for (const auto& [box, value] : mode.boxes) window.findChild<QSpinBox*>(box)->setValue(value);
    const auto split = [&window](QString* Message) {
      ModalAnswers answers;
      if (Message) answers.then(testing::PressMessageBox(Message));
      answers.start();
      QSignalSpy finished(&window, &TfrmSplit::runFinished);
      window.createPDF();
      if (window.running()) {
        EXPECT_TRUE(finished.wait(60000));
      }
      EXPECT_TRUE(answers.allAnswered());
    };
    split(nullptr);
    ASSERT_EQ(window.lastOutcome(), JobOutcome::Done);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_NE(Label(window, "lblOutputPlace"), "");
    const auto before = listing();

    pdffixture::WritePdf({.name = "New", .pages = 2}, source);
    QString message;
    split(&message);
    EXPECT_EQ(message.toStdString(),
              "\"" + source.string() +
                  "\" has 2 pages now, not 5 as when its pages were chosen; nothing was "
                  "written. The page boxes show its pages now: choose them again.");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(Label(window, "lblOutputPlace"), "");
    EXPECT_EQ(Label(window, "lblPagecount"), "Total Page:  2");
    for (const auto& [box, value] : mode.boxes) {
      EXPECT_EQ(window.findChild<QSpinBox*>(box)->maximum(), 2) << box;
      EXPECT_EQ(window.findChild<QSpinBox*>(box)->value(), std::min(value, 2)) << box;
    }

    // Told, the user splits the file as it is now.
    split(nullptr);
    ASSERT_EQ(window.lastOutcome(), JobOutcome::Done);
    ASSERT_FALSE(window.lastOutputs().empty());
    const auto texts = pdforacle::PageTexts(window.lastOutputs()[0]);
    ASSERT_EQ(static_cast<int>(texts.size()), mode.pagesAfter);
    EXPECT_NE(texts[0].find("New p"), std::string::npos) << texts[0];
    EXPECT_EQ(opened.size(), 2);
  }
}

}  // namespace
}  // namespace folivane
