// Where a run's outputs went: the text, the desktop's opener judged by how it ends, and both
// windows saying it in their status lines after a run whose folder is not shown (the option off,
// or the opener failing), without the long text widening the window; a run refused, or one that
// wrote nothing, leaves the line empty and shows no folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/core/ProfileFile.h"
#include "app/ui/OutputReport.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/app/ui/ModalAnswer.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

TEST(OutputPlace, NamesTheFileOrTheFoldersAndHowManyFiles) {
  struct Case {
    std::vector<std::string> outputs;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{"/home/u/Folivane/20240102-0304.pdf"}, "Saved as \"/home/u/Folivane/20240102-0304.pdf\"."},
      {{"/out/a_1-2.pdf", "/out/a_3-4.pdf", "/out/a_5-5.pdf"}, "3 files saved in \"/out\"."},
      // Outputs the same-name mode sent to the default folder are counted there.
      {{"/out/a_1-1.pdf", "/docs/Folivane/a_2-2.pdf", "/out/a_3-3.pdf"},
       "2 files saved in \"/out\", 1 file saved in \"/docs/Folivane\"."},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPlaceText(c.outputs).toStdString(), c.text);
}

// The opener is judged by its end: a failure exit or no opener at all is "not shown"; one still
// running when the settling time is over has shown the folder, whatever it ends with later.
TEST(OutputPlace, TheDesktopOpenerIsJudgedByHowItEnds) {
  testenv::ScratchDir dir;
  struct Case {
    const char* name;
    const char* script;  // the xdg-open on PATH; none when empty
    bool shown;
    int runsMs;  // how long the opener may still run after the answer
  };
  const Case cases[] = {
      {"opens", "echo \"$1\" > \"$0.asked\"; exit 0", true, 0},
      {"fails", "echo \"$1\" > \"$0.asked\"; echo 'no method available' >&2; exit 3", false, 0},
      {"missing", "", false, 0},
      {"waits for the file manager", "echo \"$1\" > \"$0.asked\"; /bin/sleep 1; exit 4", true, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path bin = dir / c.name;
    fs::create_directories(bin);
    if (*c.script) {
      testenv::WriteFile(bin / "xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    const testing::ScopedEnvironment path("PATH", bin.string());
    std::optional<bool> answer;
    int answers = 0;
    DesktopFolderOpener(300)(Q(dir.Path()), [&](bool Shown) {
      answer = Shown;
      ++answers;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(*answer, c.shown);
    // An end after the settling time changes nothing.
    QTest::qWait(c.runsMs + 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, 1);
    if (*c.script) {
      EXPECT_EQ(testenv::ReadFile(bin / "xdg-open.asked"), dir.Path().string() + "\n");
    }
  }
}

// An opener for the windows: records the folder asked for and answers Shown a moment later.
struct FakeOpener {
  bool shown = true;
  QStringList asked;
  FolderOpener opener() {
    return [this](const QString& Folder, std::function<void(bool)> Done) {
      asked << Folder;
      QTimer::singleShot(10, [Done, Shown = shown] { Done(Shown); });
    };
  }
};

class OutputReportTest : public ::testing::Test {
 protected:
  OutputReportTest()
      : FHome("HOME", FDir.Path().string()),
        FConfig("XDG_CONFIG_HOME", (FDir / "config").string()),
        FRuntime("XDG_RUNTIME_DIR", (FDir / "runtime").string()) {
    fs::create_directories(FDir / "runtime");
    fs::create_directories(FDir / "program");
    fs::create_directories(Out());
    SettingsValues profile;
    profile.sameNameMode = kSameNameOverwrite;
    EXPECT_EQ(WriteProfile((FDir / "program" / "default.xml").string(), profile),
              ProfileWriteStatus::Written);
  }
  // The save path: deep, so that the status line's text is longer than any window is wide.
  fs::path Out() const { return FDir / std::string(120, 'f') / std::string(120, 'g'); }

  struct Case {
    const char* how;
    bool openFolder;
    bool opens;
    bool saysNotShown;
  };
  static constexpr Case kCases[] = {
      {"the option off", false, true, false},
      {"the folder shown", true, true, false},
      {"the opener failing", true, false, true},
  };

  // After each case's run, the status line says TextOf(outputs), preceded by the folder's
  // problem where the opener failed; the opener was asked for the save path only when the
  // option is on; the window's least size is as before.
  template <typename Window, typename RunFn>
  void ExpectReports(Window& W, RunFn RunOnce) {
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    auto* status = W.template findChild<QLabel*>("lblOutputPlace");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->isVisible());
    const QSize least = W.minimumSizeHint();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.how);
      FakeOpener fake;
      fake.shown = c.opens;
      W.setFolderOpener(fake.opener());
      SettingsValues v = W.settings()->values();
      v.savePath = Out().string();
      v.openFolderWhenDone = c.openFolder;
      W.settings()->setValues(v);
      const std::vector<std::string> outputs = RunOnce();
      ASSERT_FALSE(outputs.empty());
      const QString place = OutputPlaceText(outputs);
      const QString expected =
          c.saysNotShown ? "The folder \"" + Q(Out()) + "\" could not be opened. " + place : place;
      EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == expected; }, 5000))
          << status->text().toStdString();
      QTest::qWait(50);  // nothing changes it afterwards
      EXPECT_EQ(status->text(), expected);
      EXPECT_EQ(fake.asked, c.openFolder ? QStringList{Q(Out())} : QStringList{});
      EXPECT_EQ(W.minimumSizeHint().width(), least.width());
      EXPECT_LE(W.frameGeometry().width(), W.screen()->availableGeometry().width());
    }
  }

  // After a run that wrote Outputs, a refused run (Refuse makes the window refuse the next, by a
  // message) leaves the status line empty; a run that fails while it runs (FailAtRun) shows no
  // folder and says nothing of one. Start runs the window's "Create PDF" or "Split PDF".
  template <typename Window>
  void ExpectNothingSaidWhereNothingWasWritten(Window& W, const std::function<void()>& Refuse,
                                               const std::function<void()>& FailAtRun) {
    auto* status = W.template findChild<QLabel*>("lblOutputPlace");
    ASSERT_NE(status, nullptr);
    FakeOpener fake;
    W.setFolderOpener(fake.opener());
    SettingsValues v = W.settings()->values();
    v.savePath = Out().string();
    v.openFolderWhenDone = true;
    W.settings()->setValues(v);
    const auto run = [&W](int Messages) {
      testing::ModalAnswers answers;
      QString message;
      for (int k = 0; k < Messages; ++k) answers.then(testing::PressMessageBox(&message));
      answers.start();
      QSignalSpy finished(&W, &Window::runFinished);
      W.createPDF();
      if (W.running()) {
        EXPECT_TRUE(finished.wait(60000));
      }
      EXPECT_TRUE(answers.allAnswered());
      QTest::qWait(50);  // a late answer of the opener would come now
      return message;
    };
    EXPECT_EQ(run(0), "");
    ASSERT_EQ(W.lastOutcome(), JobOutcome::Done);
    ASSERT_FALSE(status->text().isEmpty());
    EXPECT_EQ(fake.asked.size(), 1);
    Refuse();
    EXPECT_FALSE(run(1).isEmpty());
    EXPECT_EQ(status->text(), "");
    FailAtRun();
    EXPECT_FALSE(run(1).isEmpty());
    EXPECT_EQ(W.lastOutcome(), JobOutcome::Stopped);
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(fake.asked.size(), 1);
  }

  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FHome, FConfig, FRuntime;
};

TEST_F(OutputReportTest, TheJoinWindowSaysNothingOfARunThatWroteNothing) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "One", .pages = 1}, FDir / "one.pdf");
  pdffixture::WritePdf({.name = "Two", .pages = 2}, FDir / "two.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "one.pdf"), Q(FDir / "two.pdf")});
  ExpectNothingSaidWhereNothingWasWritten(
      window,
      [&] {
        SettingsValues v = window.settings()->values();
        v.enabledPassword = v.requireOpenPassword = true;
        v.openPassword = "a";
        v.repeatOpenPassword = "b";
        window.settings()->setValues(v);
      },
      [&] {
        SettingsValues v = window.settings()->values();
        v.enabledPassword = false;
        window.settings()->setValues(v);
        fs::remove(FDir / "two.pdf");  // the join names it and writes nothing
      });
}

TEST_F(OutputReportTest, TheSplitWindowSaysNothingOfARunThatWroteNothing) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 1}, FDir / "a.pdf");
  TfrmSplit window(Q(FDir / "program"));
  window.openSource(Q(FDir / "a.pdf"));
  ExpectNothingSaidWhereNothingWasWritten(
      window,
      [&] {
        SettingsValues v = window.settings()->values();
        v.enabledPassword = v.requireOpenPassword = true;
        v.openPassword = "a";
        v.repeatOpenPassword = "b";
        window.settings()->setValues(v);
      },
      [&] {
        SettingsValues v = window.settings()->values();
        v.enabledPassword = false;
        window.settings()->setValues(v);
        // The piece's name is taken by a folder: the run names it and writes nothing.
        fs::remove(Out() / "a_1-1.pdf");
        fs::create_directory(Out() / "a_1-1.pdf");
      });
}

TEST_F(OutputReportTest, TheJoinWindowSaysWhereItsOutputWent) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "One", .pages = 1}, FDir / "one.pdf");
  pdffixture::WritePdf({.name = "Two", .pages = 2}, FDir / "two.pdf");
  TfrmMain window(Q(FDir / "program"));
  window.addFiles({Q(FDir / "one.pdf"), Q(FDir / "two.pdf")});
  ExpectReports(window, [&]() -> std::vector<std::string> {
    window.updateActions();
    QSignalSpy finished(&window, &TfrmMain::runFinished);
    window.findChild<QAction*>("actCreatePDF")->trigger();
    // A new run clears the last one's text.
    EXPECT_EQ(window.findChild<QLabel*>("lblOutputPlace")->text(), "");
    if (!window.running() || !finished.wait(60000) || window.lastOutcome() != JobOutcome::Done) return {};
    EXPECT_EQ(fs::path(window.lastOutput().toStdString()).parent_path(), Out());
    return {window.lastOutput().toStdString()};
  });
}

TEST_F(OutputReportTest, TheSplitWindowSaysWhereItsOutputsWent) {
  REQUIRE_FIXTURE_TOOLS();
  pdffixture::WritePdf({.name = "Src", .pages = 5}, FDir / "a.pdf");
  TfrmSplit window(Q(FDir / "program"));
  window.openSource(Q(FDir / "a.pdf"));
  window.findChild<QSpinBox*>("edtEveryPage")->setValue(2);
  ExpectReports(window, [&]() -> std::vector<std::string> {
    QSignalSpy finished(&window, &TfrmSplit::runFinished);
    window.createPDF();
    if (!window.running() || !finished.wait(60000) || window.lastOutcome() != JobOutcome::Done) return {};
    EXPECT_EQ(OutputPlaceText(window.lastOutputs()), "3 files saved in \"" + Q(Out()) + "\".");
    return window.lastOutputs();
  });
}

}  // namespace
}  // namespace folivane
