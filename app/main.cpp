// Folivane: creates the join window (the main window), the about box and the split window, opens
// "default.xml" and runs until the main window closes.
#include <QApplication>

#include "app/core/RunFolder.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Folivane");
  QApplication::setDesktopFileName("folivane");
  // Decrypted copies a crashed run left behind.
  folivane::TRunFolder::RemoveStaleFolders();
  folivane::TfrmMain main(QApplication::applicationDirPath());
  folivane::TfrmAbout about(&main);
  main.setAboutBox(&about);
  folivane::TfrmSplit split(QApplication::applicationDirPath(), &main);
  main.setSplitWindow(&split);
  main.show();
  return application.exec();
}
