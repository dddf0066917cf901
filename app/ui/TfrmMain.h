#pragma once
// The join window, the program's main window: a list of PDF files joined in list order into one
// output, which is finished as the settings say. The settings pages with their profile commands
// are its second tab; "default.xml" is opened when it is created.
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/core/JoinJob.h"
#include "app/ui/OutputReport.h"

class QAction;
class QFrame;
class QTableView;
class QTabWidget;

namespace folivane {

class TFileListModel;
class TPDFLibrary;
class TRunController;
class TSettingsPages;
class TfrmAbout;
class TfrmSplit;

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // ProgramFolder is where "default.xml" is looked for after the user's configuration folder.
  explicit TfrmMain(const QString& ProgramFolder, QWidget* Parent = nullptr);
  ~TfrmMain() override;

  TSettingsPages* settings() const { return FSettings; }
  TFileListModel* fileList() const { return FFiles; }
  QTableView* fileView() const { return gridImages; }
  QFrame* aboutPanel() const { return FAboutPanel; }
  void setAboutBox(TfrmAbout* About) { FAbout = About; }
  void setSplitWindow(TfrmSplit* Split) { FSplit = Split; }
  // The actions' enabled states.
  void updateActions();

  // Adds Files from row Row on (the end when -1), each opened through the password prompt.
  void addFiles(const QStringList& Files, int Row = -1);
  // Rows whose file is no longer there (or can no longer be read) say so; rows read when they
  // were listed lose that again once their file is back.
  void recheckFiles();
  // Starts a join ("Create PDF").
  void createPDF();
  bool running() const;
  // The outcome and output of the last run.
  JobOutcome lastOutcome() const { return FLastOutcome; }
  const QString& lastOutput() const { return FLastOutput; }
  // How the output folder is shown after a run that asks for it (the desktop's opener by default).
  void setFolderOpener(FolderOpener Opener);

 signals:
  void runFinished();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  QWidget* makeWelcomePage();
  QFrame* makeAboutPanel();
  void showAboutPanel();
  void hideAboutPanel();
  QAction* action(const char* Name, const QString& Caption);
  QList<int> selectedRows() const;
  void removeSelected();
  void moveSelected(int Step);

  std::unique_ptr<TPDFLibrary> FPDFLib;
  TFileListModel* FFiles = nullptr;
  QTableView* gridImages = nullptr;
  QTabWidget* FTabs = nullptr;
  TSettingsPages* FSettings = nullptr;
  TRunController* FRun = nullptr;
  TOutputReport* FReport = nullptr;
  bool FShown = false;
  TfrmAbout* FAbout = nullptr;
  QFrame* FAboutPanel = nullptr;
  QPointer<QWidget> FFocusBeforeAbout;
  TfrmSplit* FSplit = nullptr;
  JobOutcome FLastOutcome = JobOutcome::Stopped;
  QString FLastOutput;
  QAction *actAddPDFs, *actRemove, *actClear, *actMoveup, *actMoveDown, *actCreatePDF, *actExit;
  QAction *actNewPDF, *actOpenPrj, *actSaveProfile, *actSaveProfileas;
};

}  // namespace folivane
