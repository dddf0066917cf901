#pragma once
// The dialog that asks for the password of a protected PDF file.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace folivane {

class TfrmPassword : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPassword(QWidget* Owner);

  void setFilename(const QString& FileName);
  const QString& filename() const { return FFilename; }
  QString inputPassword() const;

  // OK with an empty password keeps the dialog open, the focus in the password edit.
  void accept() override;

 private:
  QString FFilename;
  QLabel* lblpassfile;
  QLineEdit* edtPassword;
  QCheckBox* chkShowPassword;
};

}  // namespace folivane
