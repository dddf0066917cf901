#pragma once
// One run of a window's job on a worker thread: the wait window, the window's controls disabled
// (not the wait window), message boxes and questions shown on the window's thread while the
// worker waits for the answer, Cancel, and the end handler back on the window's thread. The
// window's thread never waits for the worker.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

#include "app/core/JoinJob.h"

class QString;
class QThread;
class QWidget;

namespace folivane {

class TfrmAnimate;

class TRunController : public QObject {
  Q_OBJECT

 public:
  // Window owns the message boxes and the wait window; Disabled are switched off during a run.
  TRunController(QWidget* Window, QList<QWidget*> Disabled);
  ~TRunController() override;

  bool running() const { return FThread != nullptr; }

  // Runs Job on a worker with hooks that reach the user; Done follows on the window's thread.
  // Nothing happens while a run is going on.
  void start(std::function<JobOutcome(const JobHooks&)> Job, std::function<void(JobOutcome)> Done);

  // For the job's naming: the overwrite question, asked on the window's thread.
  bool confirmOverwrite(const std::string& File);

  // Blocks the calling worker until the window's thread has run Call.
  void onWindowThread(const std::function<void()>& Call);

 signals:
  void finished();

 private:
  QWidget* FWindow;
  QList<QPointer<QWidget>> FDisabled;
  QThread* FThread = nullptr;
  TfrmAnimate* FWait = nullptr;
  std::atomic<bool> FCancel{false};
  JobOutcome FOutcome = JobOutcome::Stopped;
};

}  // namespace folivane
