#pragma once
// The split window: one source PDF file written out every N pages, as one page range, or without
// a page range; every output finished as its own settings pages say.
#include <QDialog>
#include <memory>

#include "app/core/FileStamp.h"
#include "app/core/JoinJob.h"
#include "app/core/SplitJob.h"
#include "app/ui/OutputReport.h"
#include "app/ui/PasswordPrompt.h"
#include "app/wrapper/WrapperTypes.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace folivane {

class TPDFLibrary;
class TRunController;
class TSettingsPages;

class TfrmSplit : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSplit(const QString& ProgramFolder, QWidget* Parent = nullptr);
  ~TfrmSplit() override;

  TSettingsPages* settings() const { return FSettings; }
  // Opens Path as the source, asking for its password when it is protected.
  void openSource(const QString& Path);
  const QString& sourcePassword() const { return FPDFPassword; }
  // Starts a run ("Split PDF").
  void createPDF();
  bool running() const;
  bool canCreatePDF() const;
  JobOutcome lastOutcome() const { return FLastOutcome; }
  const std::vector<std::string>& lastOutputs() const { return FLastOutputs; }
  // The rows of the (hidden) range list, in order.
  std::vector<PageRange> pageRanges() const;
  // How the output folder is shown after a run that asks for it (the desktop's opener by default).
  void setFolderOpener(FolderOpener Opener);

 signals:
  void runFinished();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;
  void showEvent(QShowEvent* Event) override;

 private:
  QWidget* makeSourcePage();
  void enableSourceControls(bool On);
  void showSourceInfo(const TFileFacts& Facts);
  void clearSourceInfo();
  void setPageSpinRanges(bool KeepValues);
  // Reads the source Path (its pages and information), with Password first when one is given,
  // else through the password prompt; a source that cannot be read is named.
  PromptOutcome readSource(const QString& Path, const QString& Password, bool KeepValues);
  // Whether the source is as it was read: one gone is named, one changed is read again.
  bool sourceCurrent();
  bool checkPageRange();
  void reloadSource();
  void updateActions();
  QWidget* makeRangeList();
  void addRange();
  void deleteRange();
  void clearRanges();
  void updateRangeActions();

  std::unique_ptr<TPDFLibrary> FPDFLib;
  TSettingsPages* FSettings = nullptr;
  TRunController* FRun = nullptr;
  TOutputReport* FReport = nullptr;
  bool FShown = false;
  QString FPDFPassword;
  int FPageCount = 0;
  // The page count the page boxes were set against: the source's when it was opened, or the new
  // one a refused run told of.
  int FChosenPageCount = 0;
  FileStamp FSourceStamp;  // the source as it was read
  JobOutcome FLastOutcome = JobOutcome::Stopped;
  std::vector<std::string> FLastOutputs;

  QLineEdit* edtPdfPath;
  QPushButton *btnOpenSource, *btnSplit;
  QLabel *lblPagecount, *lblfilesize, *lblpdfTitle, *lblPdfsubject, *lblPdfauthor;
  QRadioButton *rdSplitEvery, *rdExtractpages, *rdRemovePages;
  QSpinBox *edtEveryPage, *edtFrom, *edtTo, *edtFrom2, *edtTo2;
  QTableWidget* gridPages;
  QAction *actRangeAdd, *actRangeDel, *actRangeClear;
};

}  // namespace folivane
