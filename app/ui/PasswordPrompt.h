#pragma once
// The one way both main windows open a PDF file that may be protected: without a password first,
// then with the password the user types, asked again after every wrong one until it is right or
// the dialog is cancelled.
#include <QString>
#include <functional>

class QWidget;

namespace folivane {

// Loads Path with Password: 1 loaded, EngineCode::zecWrongPassword a password is needed or wrong,
// anything else: the file cannot be loaded.
using DocumentLoader = std::function<int(const QString& Path, const QString& Password)>;

enum class PromptOutcome { Opened, OpenedWithPassword, Cancelled, Failed };

struct PromptResult {
  PromptOutcome outcome = PromptOutcome::Failed;
  QString password;  // the password that opened it, for OpenedWithPassword
};

PromptResult RunPasswordPrompt(QWidget* Owner, const QString& Path, const DocumentLoader& Load);

}  // namespace folivane
