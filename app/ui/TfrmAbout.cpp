/*
 * Builds the modal about dialog. The window icon sits at the left across three rows, beside a bold
 * name label, a version line and a one-line description, with a default Close button below that
 * accepts the dialog. The name label is created empty and gets its text only in showEvent.
 */
#include "app/ui/TfrmAbout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace folivane {

TfrmAbout::TfrmAbout(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle("About");
  setModal(true);
  resize(338, 190);
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel;
  icon->setObjectName("Image1");
  // The application's window icon, drawn as a 32 by 31 pixmap.
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 31));
  layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  lblAppname = new QLabel;
  lblAppname->setObjectName("lblAppname");
  QFont bold = lblAppname->font();
  bold.setBold(true);
  lblAppname->setFont(bold);
  layout->addWidget(lblAppname, 0, 1);
  layout->addWidget(new QLabel("Version 1.4"), 1, 1);
  layout->addWidget(
      new QLabel("Joins PDF files and splits them, with information, watermarks and protection."), 2, 1);
  auto* buttons = new QDialogButtonBox;
  auto* close = buttons->addButton("Close", QDialogButtonBox::AcceptRole);
  close->setObjectName("btnClose");
  close->setDefault(true);
  layout->addWidget(buttons, 3, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void TfrmAbout::showEvent(QShowEvent* Event) {
  // The name is written on every showing, before the base class handles the show.
  lblAppname->setText("Folivane");
  QDialog::showEvent(Event);
}

}  // namespace folivane
