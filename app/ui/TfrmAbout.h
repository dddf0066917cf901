/*
 * Declares the modal about dialog, whose name label is filled only when it is shown.
 */
#pragma once
// The about box.
#include <QDialog>

class QLabel;

namespace folivane {

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* Owner);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QLabel* lblAppname;
};

}  // namespace folivane
