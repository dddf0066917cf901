/*
 * A modal dialog that asks for the password of one protected PDF file. The caller names the file
 * with setFilename, which puts the name into the message, and reads the typed text with
 * inputPassword once the dialog closes. The OK button goes through the overridden accept, so an
 * empty entry never closes the dialog.
 */
#include "app/ui/TfrmPassword.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace folivane {

TfrmPassword::TfrmPassword(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle("Password");
  setModal(true);
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel;
  icon->setObjectName("ImageIcon");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  // The icon spans the three text rows in column 0, so the message, the prompt and the edit line
  // up in column 1 beside it.
  layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  lblpassfile = new QLabel;
  lblpassfile->setObjectName("lblpassfile");
  lblpassfile->setWordWrap(true);
  lblpassfile->setMinimumWidth(361);
  layout->addWidget(lblpassfile, 0, 1);
  auto* prompt = new QLabel("Please input password:");
  prompt->setObjectName("lblpass");
  layout->addWidget(prompt, 1, 1);
  auto* row = new QHBoxLayout;
  edtPassword = new QLineEdit;
  edtPassword->setObjectName("edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  row->addWidget(edtPassword, 1);
  chkShowPassword = new QCheckBox("Show");
  chkShowPassword->setObjectName("chkShowPassword");
  row->addWidget(chkShowPassword);
  layout->addLayout(row, 2, 1);
  auto* buttons = new QDialogButtonBox;
  auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  layout->addWidget(buttons, 3, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmPassword::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmPassword::reject);
  // The Show box only switches the edit between masked and plain echo; the typed text stays the
  // same.
  connect(chkShowPassword, &QCheckBox::toggled, this,
          [this](bool Show) { edtPassword->setEchoMode(Show ? QLineEdit::Normal : QLineEdit::Password); });
}

void TfrmPassword::setFilename(const QString& FileName) {
  FFilename = FileName;
  lblpassfile->setText(
      QString("the file \"%1\" has encrypted files, \r\nplease enter the password").arg(FileName));
}

QString TfrmPassword::inputPassword() const { return edtPassword->text(); }

void TfrmPassword::accept() {
  // An empty entry is refused silently and the focus goes back to the edit, so OK only succeeds
  // with some text. Cancel still closes the dialog through reject.
  if (edtPassword->text().isEmpty()) {
    edtPassword->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace folivane
