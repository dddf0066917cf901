/*
 * Implements the run's wait window, a non-modal tool window without a close button. Its bar starts
 * busy, and Cancel records the request and signals it. closeEvent and reject refuse to close it
 * until finish() has set FFinishing.
 */
#include "app/ui/TfrmAnimate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace folivane {

TfrmAnimate::TfrmAnimate(QWidget* Owner)
    : QDialog(Owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Please wait...");
  setModal(false);
  resize(553, 131);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Please wait..."));
  FProgress = new QProgressBar;
  FProgress->setObjectName("ProgressBar");
  // A range of 0 to 0 shows the busy bar until setProgress gives a percentage.
  FProgress->setRange(0, 0);
  layout->addWidget(FProgress);
  FCancel = new QPushButton("Cancel");
  FCancel->setObjectName("btnCancel");
  layout->addWidget(FCancel, 0, Qt::AlignRight);
  connect(FCancel, &QPushButton::clicked, this, [this] {
    // The flag stays set and the button is disabled, so a second click cannot emit cancelClicked
    // again.
    FCancelRequested = true;
    FCancel->setEnabled(false);
    emit cancelClicked();
  });
}

void TfrmAnimate::setProgress(int Percent) {
  if (Percent < 0) {
    FProgress->setRange(0, 0);
    return;
  }
  // The range is set again on each call because a negative value may have switched it to 0 to 0.
  // Values above 100 are clamped, so 130 shows as 100.
  FProgress->setRange(0, 100);
  FProgress->setValue(std::min(Percent, 100));
}

void TfrmAnimate::finish() {
  // The flag must be set before close(), or closeEvent would ignore the request.
  FFinishing = true;
  close();
}

void TfrmAnimate::closeEvent(QCloseEvent* Event) {
  if (FFinishing)
    Event->accept();
  else
    Event->ignore();
}

// Escape does not close it either.
void TfrmAnimate::reject() {
  if (FFinishing) QDialog::reject();
}

}  // namespace folivane
