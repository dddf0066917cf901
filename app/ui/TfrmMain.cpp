#include "app/ui/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/ProfilePlaces.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmAbout.h"

namespace folivane {

TfrmMain::TfrmMain(const QString& ProgramFolder, QWidget* Parent) : QMainWindow(Parent) {
  setWindowTitle("Folivane");
  actNewPDF = new QAction("New Profile...", this);
  actNewPDF->setObjectName("actNewPDF");
  actOpenPrj = new QAction("Open Profile...", this);
  actOpenPrj->setObjectName("actOpenPrj");
  actSaveProfile = new QAction("Save Profile", this);
  actSaveProfile->setObjectName("actSaveProfile");
  actSaveProfileas = new QAction("Save Profile as...", this);
  actSaveProfileas->setObjectName("actSaveProfileas");
  actExit = new QAction("Exit", this);
  actExit->setObjectName("actExit");

  FSettings = new TSettingsPages(makeWelcomePage(), "Welcome", this);
  setCentralWidget(FSettings);

  QMenu* file = menuBar()->addMenu("&File");
  file->addAction(actNewPDF);
  file->addAction(actOpenPrj);
  file->addAction(actSaveProfile);
  file->addAction(actSaveProfileas);
  file->addSeparator();
  file->addAction(actExit);
  QMenu* help = menuBar()->addMenu("&Help");
  QAction* about = help->addAction("About...");
  connect(file, &QMenu::aboutToShow, this, &TfrmMain::updateActions);

  connect(actNewPDF, &QAction::triggered, FSettings, &TSettingsPages::newProfile);
  connect(actOpenPrj, &QAction::triggered, FSettings, &TSettingsPages::openProfileWithDialog);
  connect(actSaveProfile, &QAction::triggered, FSettings, &TSettingsPages::saveProfile);
  connect(actSaveProfileas, &QAction::triggered, FSettings, &TSettingsPages::saveProfileAs);
  connect(actExit, &QAction::triggered, qApp, &QApplication::quit);
  connect(about, &QAction::triggered, this, [this] {
    if (FAbout) FAbout->exec();
  });
  connect(FSettings, &TSettingsPages::profileOpened, this, &TfrmMain::updateActions);

  const std::string found = FindDefaultProfile(ProgramFolder.toStdString());
  if (!found.empty()) FSettings->openProfile(QString::fromStdString(found));
  updateActions();
}

QWidget* TfrmMain::makeWelcomePage() {
  auto* page = new QWidget;
  page->setObjectName("WelcomePage");
  auto* layout = new QVBoxLayout(page);
  auto* title = new QLabel("<h2>Welcome</h2>");
  layout->addWidget(title);
  layout->addWidget(new QLabel("Folivane"));
  auto* newLink = new QPushButton("New Profile...");
  newLink->setFlat(true);
  auto* openLink = new QPushButton("Open Profile...");
  openLink->setFlat(true);
  layout->addWidget(newLink, 0, Qt::AlignLeft);
  layout->addWidget(openLink, 0, Qt::AlignLeft);
  layout->addStretch(1);
  connect(newLink, &QPushButton::clicked, actNewPDF, &QAction::trigger);
  connect(openLink, &QPushButton::clicked, actOpenPrj, &QAction::trigger);
  return page;
}

void TfrmMain::updateActions() {
  actSaveProfile->setEnabled(FSettings->canSaveProfile());
  actSaveProfileas->setEnabled(FSettings->canSaveProfileAs());
}

}  // namespace folivane
