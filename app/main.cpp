// Folivane: creates the main window and the about box, opens "default.xml" and runs until the
// main window closes.
#include <QApplication>

#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmMain.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Folivane");
  QApplication::setDesktopFileName("folivane");
  folivane::TfrmMain main(QApplication::applicationDirPath());
  folivane::TfrmAbout about(&main);
  main.setAboutBox(&about);
  main.show();
  return application.exec();
}
