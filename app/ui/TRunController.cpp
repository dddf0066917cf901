/*
 * Runs one job on a worker thread and hands its end back to the window's thread. start disables
 * the listed controls and shows the wait window, then builds the hooks the job calls: an atomic
 * cancel flag set by the wait window's Cancel button, messages that block the worker until the
 * window's thread has shown them, and progress queued to the wait window without waiting. When the
 * thread finishes, a handler on the controller's thread deletes the thread and wait window,
 * enables the controls again, reports a cancellation and calls Done. running() stays true from
 * start until that handler clears FThread.
 */
#include "app/ui/TRunController.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include "app/ui/TfrmAnimate.h"

namespace folivane {

TRunController::TRunController(QWidget* Window, QList<QWidget*> Disabled) : QObject(Window), FWindow(Window) {
  for (QWidget* widget : Disabled) FDisabled.append(widget);
}

TRunController::~TRunController() {
  // A window is not closed during a run; should it go anyway, the worker finishes first.
  if (FThread) FThread->wait();
}

void TRunController::onWindowThread(const std::function<void()>& Call) {
  // On the window's own thread a blocking queued call would wait on itself forever, so Call runs
  // directly there.
  if (QThread::currentThread() == thread())
    Call();
  else
    QMetaObject::invokeMethod(this, Call, Qt::BlockingQueuedConnection);
}

bool TRunController::confirmOverwrite(const std::string& File) {
  bool yes = false;
  onWindowThread([&] {
    yes = QMessageBox::question(FWindow, "Save file",
                                QString("File \"%1\" already exists. Do you want to overwrite this file?")
                                    .arg(QString::fromStdString(File)),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  });
  return yes;
}

void TRunController::start(std::function<JobOutcome(const JobHooks&)> Job,
                           std::function<void(JobOutcome)> Done) {
  // A second start while FThread is set is ignored, and that call's Done never runs.
  if (FThread) return;
  FCancel = false;
  FWait = new TfrmAnimate(FWindow);
  connect(FWait, &TfrmAnimate::cancelClicked, this, [this] { FCancel = true; });
  for (const QPointer<QWidget>& widget : FDisabled)
    if (widget) widget->setEnabled(false);
  FWait->show();
  FWait->activateWindow();

  JobHooks hooks;
  hooks.cancelled = [this] { return FCancel.load(); };
  hooks.message = [this](const std::string& Title, const std::string& Text) {
    onWindowThread([&] {
      QMessageBox::warning(FWait ? static_cast<QWidget*>(FWait) : FWindow, QString::fromStdString(Title),
                           QString::fromStdString(Text));
    });
  };
  // The wait window is held as a QPointer and checked again when the queued call runs, because the
  // end handler may have deleted it in between.
  hooks.progress = [Wait = QPointer<TfrmAnimate>(FWait)](int Percent) {
    QMetaObject::invokeMethod(
        Wait,
        [Wait, Percent] {
          if (Wait) Wait->setProgress(Percent);
        },
        Qt::QueuedConnection);
  };
  FThread = QThread::create([this, Job = std::move(Job), hooks] {
    try {
      FOutcome = Job(hooks);
    } catch (const std::exception& error) {
      // A thrown exception counts as Stopped, so the end handler shows no cancellation note; the
      // error message still blocks the worker until it is closed.
      FOutcome = JobOutcome::Stopped;
      hooks.message("Error", std::string("The run ended: ") + error.what());
    }
  });
  connect(FThread, &QThread::finished, this, [this, Done = std::move(Done)] {
    // deleteLater, because this handler is itself running from the thread's finished signal.
    FThread->deleteLater();
    FThread = nullptr;
    FWait->finish();
    FWait->deleteLater();
    FWait = nullptr;
    for (const QPointer<QWidget>& widget : FDisabled)
      if (widget) widget->setEnabled(true);
    FWindow->activateWindow();
    if (FOutcome == JobOutcome::Cancelled)
      QMessageBox::information(FWindow, "Cancelled", "The run was cancelled.");
    if (Done) Done(FOutcome);
    emit finished();
  });
  FThread->start();
}

}  // namespace folivane
