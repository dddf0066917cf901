/*
 * Opens a document through the caller's loader, first with an empty password, then repeats the
 * password dialog while the loader reports that a password is missing or wrong.
 */
#include "app/ui/PasswordPrompt.h"

#include <QMessageBox>

#include "app/ui/FileNameText.h"
#include "app/ui/TfrmPassword.h"
#include "app/wrapper/EngineCodes.h"

namespace folivane {

namespace {
constexpr int kLoaded = 1;
constexpr int kPasswordNeeded = EngineCode::zecWrongPassword;
}  // namespace

PromptResult RunPasswordPrompt(QWidget* Owner, const QString& Path, const DocumentLoader& Load) {
  PromptResult result;
  int code = Load(Path, QString());
  if (code == kLoaded) {
    result.outcome = PromptOutcome::Opened;
    return result;
  }
  // Any code other than loaded or password-needed ends the loop as Failed, including a code
  // returned after a typed password.
  while (code == kPasswordNeeded) {
    TfrmPassword dialog(Owner);
    dialog.setFilename(ShownName(Path));
    if (dialog.exec() != QDialog::Accepted) {
      result.outcome = PromptOutcome::Cancelled;
      return result;
    }
    const QString password = dialog.inputPassword();
    code = Load(Path, password);
    if (code == kLoaded) {
      result.outcome = PromptOutcome::OpenedWithPassword;
      result.password = password;
      return result;
    }
    // Only a wrong password is reported here; the loop then asks again.
    if (code == kPasswordNeeded)
      QMessageBox::information(Owner, "password", "Invalid password, please enter again");
  }
  result.outcome = PromptOutcome::Failed;
  return result;
}

}  // namespace folivane
