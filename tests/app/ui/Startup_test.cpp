// The program as a user starts it: it comes up offscreen and keeps running until it is ended;
// its desktop entry passes the validator.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmAnimate.h"
#include "tests/app/ui/ModalAnswer.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace folivane {
namespace {

namespace fs = std::filesystem;

// The built program is started offscreen with the scratch folder as its home, configuration and
// runtime folder. It must still be running after three seconds and is then ended with SIGTERM.
TEST(Startup, TheProgramRunsUntilItIsEnded) {
  testenv::ScratchDir dir;
  std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "HOME=" + dir.Path().string(),
                                          "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          "XDG_RUNTIME_DIR=" + dir.Path().string()};
  // PATH is passed on when the test's own environment has one; the child gets no other variable
  // from it.
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  // envp points into the strings of environment, so environment must not change or go away before
  // posix_spawn. The list ends in nullptr as posix_spawn requires.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = FOLIVANE_PROGRAM;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns 0 on success and an error number otherwise.
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  // A program that fails to start (a missing library, a crash while creating its windows) is
  // gone long before this.
  ::sleep(3);
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running and its pid once it has
  // ended.
  const pid_t exited = ::waitpid(pid, &status, WNOHANG);
  EXPECT_EQ(exited, 0) << "the program ended on its own, status " << status;
  if (exited == 0) {
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // A blocking waitpid reaps the ended child.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  }
}

// desktop-file-validate must exit with 0 and print nothing, so a warning fails the test as an
// error does.
TEST(Startup, DesktopEntryIsValid) {
  REQUIRE_TOOL("desktop-file-validate");
  const auto result =
      testenv::RunCommand({"desktop-file-validate", std::string(FOLIVANE_APP_DIR) + "/folivane.desktop"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "");
}

TEST(SmallWindows, AboutBoxAndWaitWindow) {
  TfrmAbout about(nullptr);
  testing::ModalAnswers answers;
  QString name;
  // Runs while exec() blocks: it reads the name label, then closes the dialog through its Close
  // button, which gives Accepted.
  answers.then([&name](QWidget* Dialog) {
    name = Dialog->findChild<QLabel*>("lblAppname")->text();
    Dialog->findChild<QPushButton*>("btnClose")->click();
  });
  answers.start();
  EXPECT_EQ(about.exec(), QDialog::Accepted);
  EXPECT_EQ(name, "Folivane");
  EXPECT_EQ(about.windowTitle(), "About");

  TfrmAnimate wait(nullptr);
  EXPECT_EQ(wait.windowTitle(), "Please wait...");
  wait.show();
  wait.close();  // the user cannot close it
  EXPECT_TRUE(wait.isVisible());
  QTest::keyClick(&wait, Qt::Key_Escape);
  EXPECT_TRUE(wait.isVisible());
  bool cancelled = false;
  // The Cancel button both emits cancelClicked and sets cancelRequested(); only finish() hides the
  // window.
  QObject::connect(&wait, &TfrmAnimate::cancelClicked, [&] { cancelled = true; });
  wait.findChild<QPushButton*>("btnCancel")->click();
  EXPECT_TRUE(cancelled && wait.cancelRequested());
  wait.finish();
  EXPECT_FALSE(wait.isVisible());
}

}  // namespace
}  // namespace folivane
