// The password dialog and the prompt loop both windows open protected files with.
#include "app/ui/PasswordPrompt.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "app/ui/TfrmPassword.h"
#include "tests/app/ui/ModalAnswer.h"

namespace folivane {
namespace {

using testing::ModalAnswers;

// Types Password into the dialog and presses OK.
ModalAnswers::Answer Type(const QString& Password) {
  // The answer runs on whichever modal widget appears next. ASSERT_NE only returns from this
  // lambda, so a dialog without the edit fails the test and nothing is typed. Return presses the
  // dialog's default button.
  return [Password](QWidget* Dialog) {
    auto* edit = Dialog->findChild<QLineEdit*>("edtPassword");
    ASSERT_NE(edit, nullptr);
    edit->setText(Password);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

// The label quotes the file name, spaces included, and breaks the line with "\r\n".
TEST(TfrmPassword, EmptyOkKeepsTheDialogOpenAndTheTextIsMasked) {
  TfrmPassword dialog(nullptr);
  dialog.setFilename("/tmp/a b/secret.pdf");
  EXPECT_EQ(dialog.findChild<QLabel*>("lblpassfile")->text(),
            "the file \"/tmp/a b/secret.pdf\" has encrypted files, \r\nplease enter the password");
  auto* edit = dialog.findChild<QLineEdit*>("edtPassword");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  dialog.findChild<QCheckBox*>("chkShowPassword")->setChecked(true);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  dialog.show();
  // Accepting with an empty edit is refused: the dialog stays shown and its result stays 0, not
  // Accepted.
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
  edit->setText("pw");
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.inputPassword(), "pw");
}

TEST(PasswordPrompt, AsksAgainAfterEveryWrongPassword) {
  std::vector<QString> tried;
  // Records every password tried. "right" yields 1, and anything else yields 404, which makes the
  // prompt ask again.
  const DocumentLoader loader = [&](const QString&, const QString& Password) {
    tried.push_back(Password);
    return Password == "right" ? 1 : 404;
  };
  ModalAnswers answers;
  // One slot per wrong password for the error box shown after it.
  QString messages[3];
  // Answers are queued in the order the modals come up: the password dialog, then its error box.
  for (int k = 0; k < 3; ++k) {
    answers.then(Type(QString("wrong%1").arg(k)));
    answers.then(testing::PressMessageBox(&messages[k]));
  }
  answers.then(Type("right"));
  answers.start();
  const PromptResult result = RunPasswordPrompt(nullptr, "/x.pdf", loader);
  EXPECT_TRUE(answers.allAnswered());
  EXPECT_EQ(result.outcome, PromptOutcome::OpenedWithPassword);
  EXPECT_EQ(result.password, "right");
  // The first try uses an empty password before any dialog opens, so five tries answer four
  // dialogs.
  EXPECT_EQ(tried, (std::vector<QString>{"", "wrong0", "wrong1", "wrong2", "right"}));
  for (const QString& message : messages) EXPECT_EQ(message, "Invalid password, please enter again");
}

// No answers are queued here. A loader that returns 1 opens the file at once, and 412 fails
// without showing any window.
TEST(PasswordPrompt, OutcomesWithoutPasswords) {
  EXPECT_EQ(RunPasswordPrompt(nullptr, "/x.pdf", [](auto&, auto&) { return 1; }).outcome,
            PromptOutcome::Opened);
  // A file the engine refuses ends the loop silently.
  EXPECT_EQ(RunPasswordPrompt(nullptr, "/x.pdf", [](auto&, auto&) { return 412; }).outcome,
            PromptOutcome::Failed);
  int calls = 0;
  ModalAnswers answers;
  answers.then(Type("pw"));
  answers.start();
  const auto result =
      RunPasswordPrompt(nullptr, "/x.pdf", [&](auto&, auto&) { return ++calls == 1 ? 404 : 500; });
  EXPECT_EQ(result.outcome, PromptOutcome::Failed);
  EXPECT_EQ(calls, 2);
}

TEST(PasswordPrompt, CancelAndTheCloseButtonCancel) {
  // Escape and the window's close button must both count as Cancelled, not as Failed.
  for (bool closeButton : {false, true}) {
    ModalAnswers answers;
    answers.then([closeButton](QWidget* Dialog) {
      if (closeButton)
        Dialog->close();
      else
        QTest::keyClick(Dialog, Qt::Key_Escape);
    });
    answers.start();
    const auto result = RunPasswordPrompt(nullptr, "/x.pdf", [](auto&, auto&) { return 404; });
    EXPECT_EQ(result.outcome, PromptOutcome::Cancelled) << closeButton;
  }
}

}  // namespace
}  // namespace folivane
