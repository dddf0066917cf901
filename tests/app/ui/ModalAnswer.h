#pragma once
// Answers the modal dialogs a test's action opens, in place: a timer waits for each dialog in
// turn to become the active modal widget and hands it to the next answer.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace folivane::testing {

class ModalAnswers {
 public:
  using Answer = std::function<void(QWidget* Dialog)>;

  // Queues Answer for the next modal dialog not answered before.
  void then(Answer A) { FAnswers.push_back(std::move(A)); }
  // Starts watching; the queue is worked through while the action's dialogs run their loops.
  void start() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || FAnswers.empty()) return;
      for (const QPointer<QWidget>& answered : FAnswered)
        if (answered == modal) return;
      FAnswered.push_back(modal);
      Answer answer = std::move(FAnswers.front());
      FAnswers.pop_front();
      // Answered from the event loop, not from this timer: an answer may open the next dialog.
      QTimer::singleShot(0, modal, [answer = std::move(answer), modal] { answer(modal); });
    });
    FTimer.start();
  }
  bool allAnswered() const { return FAnswers.empty(); }

  ModalAnswers() = default;
  ModalAnswers(const ModalAnswers&) = delete;

 private:
  QTimer FTimer;
  std::deque<Answer> FAnswers;
  std::vector<QPointer<QWidget>> FAnswered;  // a dialog is answered once, also when active again
};

// An answer that records a message box's text and presses its default (or only) button.
inline ModalAnswers::Answer PressMessageBox(QString* Text, QString* Title = nullptr) {
  return [Text, Title](QWidget* Dialog) {
    auto* box = qobject_cast<QMessageBox*>(Dialog);
    if (!box) return;
    if (Text) *Text = box->text();
    if (Title) *Title = box->windowTitle();
    box->accept();
  };
}

// An answer for any dialog: records what it was (a message box's text, else "dialog " and the
// dialog's object name or class) and closes it, a message box by its default button, any other
// dialog as cancelled. For an action that must show exactly the dialogs a test expects.
inline ModalAnswers::Answer RecordAndClose(QStringList* Seen) {
  return [Seen](QWidget* Dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(Dialog)) {
      Seen->append(box->text());
      box->accept();
      return;
    }
    Seen->append("dialog " + (Dialog->objectName().isEmpty() ? QString(Dialog->metaObject()->className())
                                                             : Dialog->objectName()));
    if (auto* dialog = qobject_cast<QDialog*>(Dialog)) dialog->reject();
  };
}

// An answer that chooses FileName in a file dialog and accepts it.
inline ModalAnswers::Answer ChooseFile(const QString& FileName) {
  return [FileName](QWidget* Dialog) {
    auto* dialog = qobject_cast<QFileDialog*>(Dialog);
    if (!dialog) return;
    dialog->setDirectory(QFileInfo(FileName).absolutePath());
    dialog->selectFile(QFileInfo(FileName).fileName());
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
      edit->setText(QFileInfo(FileName).fileName());
    QMetaObject::invokeMethod(dialog, "accept");
  };
}

}  // namespace folivane::testing
