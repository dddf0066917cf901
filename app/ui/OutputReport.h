#pragma once
// Where a run's outputs went, said in the window's status line, and the output folder shown in the
// desktop's file manager where the settings ask for it. A folder that could not be shown is said
// too: the desktop's opener tells only its own standard error.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace folivane {

// Shows Folder in the file manager; Done(true) once it is shown, Done(false) when it cannot be.
// Done runs on the window's thread, at once or later.
using FolderOpener = std::function<void(const QString& Folder, std::function<void(bool Shown)> Done)>;

// The desktop's opener, xdg-open: one that cannot start or ends with a failure has not shown the
// folder; one still running after SettleMs has (it waits for the file manager it started).
FolderOpener DesktopFolderOpener(int SettleMs = 3000);

// "Saved as "FILE"." for one output; "N files saved in "FOLDER"." for several, a folder at a
// time in the order the outputs came; empty for none.
QString OutputPlaceText(const std::vector<std::string>& Outputs);

class TOutputReport : public QObject {
  Q_OBJECT

 public:
  // StatusLine shows the text; it belongs to the window.
  TOutputReport(QLabel* StatusLine, QObject* Parent);

  void setOpener(FolderOpener Opener) { FOpener = std::move(Opener); }
  // A run starts, or is refused: the last run's text goes.
  void clear();
  // A run ended having written Outputs: they are named in the status line, and when OpenFolder
  // and something was written the folder of SavePath (the file's folder when it names a file) is
  // shown; a folder that cannot be shown is named beside them.
  void report(const std::vector<std::string>& Outputs, const QString& SavePath, bool OpenFolder);

 private:
  QPointer<QLabel> FStatusLine;
  FolderOpener FOpener;
  int FRun = 0;  // a late answer of the opener about an earlier run changes nothing
};

}  // namespace folivane
