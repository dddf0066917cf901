#pragma once
// The wait window of a run: "Please wait...", a progress bar (percentages when the job gives them,
// else a busy bar) and Cancel. The user cannot close it; its window closes it when the run ends.
#include <QDialog>

class QProgressBar;
class QPushButton;

namespace folivane {

class TfrmAnimate : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAnimate(QWidget* Owner);

  // Percent 0-100; a negative value shows the busy bar.
  void setProgress(int Percent);
  bool cancelRequested() const { return FCancelRequested; }
  // Closes the window at the end of the run.
  void finish();

 signals:
  void cancelClicked();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;

 private:
  QProgressBar* FProgress;
  QPushButton* FCancel;
  bool FCancelRequested = false;
  bool FFinishing = false;
};

}  // namespace folivane
