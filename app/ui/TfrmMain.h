#pragma once
// The main window. It holds the window's settings pages with their profile commands; "default.xml"
// is opened when it is created.
#include <QMainWindow>

class QAction;

namespace folivane {

class TSettingsPages;
class TfrmAbout;

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // ProgramFolder is where "default.xml" is looked for after the user's configuration folder.
  explicit TfrmMain(const QString& ProgramFolder, QWidget* Parent = nullptr);

  TSettingsPages* settings() const { return FSettings; }
  void setAboutBox(TfrmAbout* About) { FAbout = About; }
  // The actions' enabled states, from the profile state.
  void updateActions();

 private:
  QWidget* makeWelcomePage();

  TSettingsPages* FSettings = nullptr;
  TfrmAbout* FAbout = nullptr;
  QAction* actNewPDF = nullptr;
  QAction* actOpenPrj = nullptr;
  QAction* actSaveProfile = nullptr;
  QAction* actSaveProfileas = nullptr;
  QAction* actExit = nullptr;
};

}  // namespace folivane
