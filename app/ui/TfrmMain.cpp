/*
 * Implements the join window. It holds a list of PDF files drawn as cards, the settings pages with
 * a welcome page first, and the toolbar and menus whose actions updateActions enables from the
 * selection, the run state and the open profile. addFiles reads each new file's facts through a
 * password prompt. recheckFiles refreshes rows when the window is activated and before a run.
 * createPDF checks the settings and output folder, copies everything the job needs and hands it to
 * TRunController. Its completion handler stores the outcome, empties the engine's file list and
 * reports the output. Closing is refused while a run is going.
 */
#include "app/ui/TfrmMain.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <ctime>

#include "app/core/FileStamp.h"
#include "app/core/JoinListRules.h"
#include "app/core/ProfilePlaces.h"
#include "app/core/UnreadableFile.h"
#include "app/ui/ElidedLabel.h"
#include "app/ui/FileCardDelegate.h"
#include "app/ui/FileNameText.h"
#include "app/ui/OutputReport.h"
#include "app/ui/PasswordPrompt.h"
#include "app/ui/ScreenFit.h"
#include "app/ui/TFileListModel.h"
#include "app/ui/TRunController.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmSplit.h"
#include "app/ui/WatermarkImage.h"
#include "app/wrapper/TPDFLibrary.h"

namespace folivane {
namespace {

// Converts between Qt strings and the library's UTF-16 strings.
zenta::WideString Wide(const QString& Text) { return Text.toStdU16String(); }
QString FromWide(const zenta::WideString& Text) { return QString::fromStdU16String(Text); }

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills this local struct rather than a shared static one.
  localtime_r(&now, &local);
  return local;
}

// Fills Row from what was read of its file: the facts when read, else why it could not be, with
// nothing left of what an earlier read found. Stamp is the file as it was before the read.
void ShowFacts(FileListRow& Row, const FileStamp& Stamp, const TFileFacts& Facts) {
  // The stamp is always stored, so recheckFiles can tell later whether the file changed. The size
  // is -1 when the stamp says the file is absent.
  Row.stamp = Stamp;
  Row.size = Stamp.present ? Stamp.size : -1;
  // Only code 1 counts as read. A read with PageCount 12 gives pageCount 12 and an empty problem.
  // Any other code gives pageCount -1, empty title, subject and author, and the unreadable text
  // for that code.
  const bool read = Facts.Code == 1;
  Row.pageCount = read ? Facts.PageCount : -1;
  Row.title = read ? FromWide(Facts.Title) : QString();
  Row.subject = read ? FromWide(Facts.Subject) : QString();
  Row.author = read ? FromWide(Facts.Author) : QString();
  Row.problem = read ? QString() : QString::fromStdString(UnreadableRowText(NameBytes(Row.path), Facts.Code));
}

}  // namespace

TfrmMain::TfrmMain(const QString& ProgramFolder, QWidget* Parent)
    : QMainWindow(Parent), FPDFLib(std::make_unique<TPDFLibrary>()) {
  setWindowTitle("Folivane");
  resize(760, 560);
  actAddPDFs = action("actAddPDFs", "Add PDF");
  actRemove = action("actRemove", "Delete PDF");
  actClear = action("actClear", "Clear");
  actMoveup = action("actMoveup", "Drag Up");
  actMoveDown = action("actMoveDown", "Drag Down");
  actCreatePDF = action("actCreatePDF", "Create PDF");
  actExit = action("actExit", "Exit");
  actNewPDF = action("actNewPDF", "New Profile...");
  actOpenPrj = action("actOpenPrj", "Open Profile...");
  actSaveProfile = action("actSaveProfile", "Save Profile");
  actSaveProfileas = action("actSaveProfileas", "Save Profile as...");
  actMoveup->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  actMoveDown->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  actRemove->setShortcut(QKeySequence::Delete);

  FFiles = new TFileListModel(this);
  gridImages = new QTableView;
  gridImages->setObjectName("gridImages");
  gridImages->setModel(FFiles);
  gridImages->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
  gridImages->setDragDropMode(QAbstractItemView::DragDrop);
  gridImages->setDefaultDropAction(Qt::MoveAction);
  gridImages->setDragDropOverwriteMode(false);
  gridImages->setDropIndicatorShown(true);
  // One card per file, drawn in the file name's column; the other columns feed it.
  for (int column = 0; column < FileListColumnCount; ++column)
    gridImages->setColumnHidden(column, column != colFileName);
  gridImages->setItemDelegateForColumn(colFileName, new FileCardDelegate(gridImages));
  gridImages->horizontalHeader()->hide();
  gridImages->horizontalHeader()->setStretchLastSection(true);
  gridImages->verticalHeader()->hide();
  gridImages->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  gridImages->verticalHeader()->setDefaultSectionSize(
      FileCardDelegate::cardHeight(gridImages->fontMetrics()));
  gridImages->setShowGrid(false);
  gridImages->setWordWrap(false);
  gridImages->addAction(actMoveup);
  gridImages->addAction(actMoveDown);
  gridImages->addAction(actRemove);

  // The welcome page becomes the first settings page. Its settings links work only while a profile
  // is open.
  FSettings = new TSettingsPages(makeWelcomePage(), "Welcome");
  FSettings->setLinksNeedProfile(true);
  FTabs = new QTabWidget;
  FTabs->setObjectName("PageControl");
  FTabs->addTab(gridImages, "PDF Files");
  FTabs->addTab(FSettings, "Settings");
  setCentralWidget(FTabs);

  auto* toolbar = addToolBar("Join");
  toolbar->setObjectName("ToolBar");
  for (QAction* a : {actAddPDFs, actRemove, actMoveup, actMoveDown, actCreatePDF}) toolbar->addAction(a);

  QMenu* file = menuBar()->addMenu("&File");
  for (QAction* a : {actNewPDF, actOpenPrj, actSaveProfile, actSaveProfileas}) file->addAction(a);
  file->addSeparator();
  file->addAction(actExit);
  QMenu* split = menuBar()->addMenu("&Split");
  QAction* splitWindow = split->addAction("Split PDF...");
  splitWindow->setObjectName("actSplitWindow");
  connect(splitWindow, &QAction::triggered, this, [this] {
    // Runs the split dialog modally, and only when there is one.
    if (FSplit) FSplit->exec();
  });
  QMenu* join = menuBar()->addMenu("&Join");
  for (QAction* a : {actAddPDFs, actRemove, actClear}) join->addAction(a);
  join->addSeparator();
  join->addAction(actMoveup);
  join->addAction(actMoveDown);
  join->addSeparator();
  join->addAction(actCreatePDF);
  QMenu* help = menuBar()->addMenu("&Help");
  QAction* about = help->addAction("About...");

  FRun = new TRunController(this, {FTabs, menuBar(), toolbar});
  auto* place = new ElidedLabel(Qt::ElideMiddle);
  place->setObjectName("lblOutputPlace");
  statusBar()->addWidget(place, 1);
  FReport = new TOutputReport(place, this);

  connect(actAddPDFs, &QAction::triggered, this, [this] {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, "Add PDF", QString(), "PDF Document | *.pdf (*.pdf)");
    addFiles(files);
  });
  connect(actRemove, &QAction::triggered, this, &TfrmMain::removeSelected);
  connect(actClear, &QAction::triggered, this, [this] {
    FFiles->clear();
    updateActions();
  });
  connect(actMoveup, &QAction::triggered, this, [this] { moveSelected(-1); });
  connect(actMoveDown, &QAction::triggered, this, [this] { moveSelected(1); });
  connect(actCreatePDF, &QAction::triggered, this, &TfrmMain::createPDF);
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actNewPDF, &QAction::triggered, FSettings, &TSettingsPages::newProfile);
  connect(actOpenPrj, &QAction::triggered, FSettings, &TSettingsPages::openProfileWithDialog);
  connect(actSaveProfile, &QAction::triggered, FSettings, &TSettingsPages::saveProfile);
  connect(actSaveProfileas, &QAction::triggered, FSettings, &TSettingsPages::saveProfileAs);
  about->setObjectName("actAbout");
  FAboutPanel = makeAboutPanel();
  connect(about, &QAction::triggered, this, &TfrmMain::showAboutPanel);
  connect(FSettings, &TSettingsPages::profileOpened, this, &TfrmMain::updateActions);
  connect(FSettings, &TSettingsPages::savePathChanged, this, &TfrmMain::updateActions);
  connect(FFiles, &TFileListModel::filesDropped, this, [this](const QStringList& Files, int Row) {
    // After the drop has finished: the add path may ask for passwords.
    QMetaObject::invokeMethod(
        this, [this, Files, Row] { addFiles(Files, Row); }, Qt::QueuedConnection);
  });
  // Each of these can change which actions apply, such as moving rows or the enabling of Create
  // PDF.
  connect(FFiles, &QAbstractItemModel::rowsMoved, this, &TfrmMain::updateActions);
  connect(gridImages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmMain::updateActions);
  // Refreshed on opening the File menu, so the save commands match the profile as it is now.
  connect(file, &QMenu::aboutToShow, this, &TfrmMain::updateActions);

  // The program folder is set before the start profile is opened. With no profile found, none is
  // open and Add PDF stays disabled.
  FSettings->setProgramFolder(ProgramFolder);
  const std::string found = StartProfile(ProgramFolder.toStdString());
  if (!found.empty()) FSettings->openProfile(QString::fromStdString(found));
  // The file list is the tab shown first.
  FTabs->setCurrentIndex(0);
  updateActions();
}

TfrmMain::~TfrmMain() = default;

QAction* TfrmMain::action(const char* Name, const QString& Caption) {
  auto* a = new QAction(Caption, this);
  a->setObjectName(Name);
  return a;
}

QWidget* TfrmMain::makeWelcomePage() {
  auto* page = new QWidget;
  page->setObjectName("WelcomePage");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("<h2>Welcome</h2>"));
  layout->addWidget(new QLabel("Folivane"));
  auto* newLink = new QPushButton("New Profile...");
  newLink->setFlat(true);
  auto* openLink = new QPushButton("Open Profile...");
  openLink->setFlat(true);
  layout->addWidget(newLink, 0, Qt::AlignLeft);
  layout->addWidget(openLink, 0, Qt::AlignLeft);
  layout->addStretch(1);
  connect(newLink, &QPushButton::clicked, this, [this] { actNewPDF->trigger(); });
  connect(openLink, &QPushButton::clicked, this, [this] { actOpenPrj->trigger(); });
  return page;
}

// The about panel floats over the list, hidden until "About..."; "OK" hides it again.
QFrame* TfrmMain::makeAboutPanel() {
  auto* panel = new QFrame(this);
  panel->setObjectName("AboutPanel");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  auto* layout = new QGridLayout(panel);
  auto* caption = new QLabel(" About...");
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  layout->addWidget(caption, 0, 0, 1, 2);
  auto* picture = new QLabel;
  picture->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(48, 48));
  layout->addWidget(picture, 1, 0, 2, 1, Qt::AlignTop);
  auto* name = new QLabel("Folivane 1.1");
  name->setObjectName("lblAboutName");
  name->setFont(bold);
  layout->addWidget(name, 1, 1);
  auto* notice = new QLabel("Joins PDF files and splits them, with information, watermarks and protection.");
  notice->setWordWrap(true);
  layout->addWidget(notice, 2, 1);
  auto* ok = new QPushButton("OK");
  ok->setObjectName("btnAboutOK");
  layout->addWidget(ok, 3, 1, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &TfrmMain::hideAboutPanel);
  // Escape and Return close it from wherever the focus is in the window while it shows.
  for (const QKeySequence& key :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
    new QShortcut(key, panel, this, &TfrmMain::hideAboutPanel, Qt::WindowShortcut);
  panel->hide();
  return panel;
}

void TfrmMain::showAboutPanel() {
  // Centred, and no larger than the window the user may have made small.
  FAboutPanel->resize(QSize(334, 205).boundedTo(size()));
  FAboutPanel->move((width() - FAboutPanel->width()) / 2, (height() - FAboutPanel->height()) / 2);
  // Remembered so hideAboutPanel can give the focus back.
  FFocusBeforeAbout = QApplication::focusWidget();
  FAboutPanel->show();
  FAboutPanel->raise();
  FAboutPanel->findChild<QPushButton*>("btnAboutOK")->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::hideAboutPanel() {
  // OK and the three shortcuts all call this. The check makes a call with the panel already hidden
  // do nothing.
  if (!FAboutPanel->isVisible()) return;
  FAboutPanel->hide();
  if (FFocusBeforeAbout) FFocusBeforeAbout->setFocus(Qt::OtherFocusReason);
}

bool TfrmMain::running() const { return FRun->running(); }

// Returned in ascending order. removeSelected relies on this to delete from the bottom up, so the
// indexes still to be removed stay valid.
QList<int> TfrmMain::selectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : gridImages->selectionModel()->selectedRows()) rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TfrmMain::updateActions() {
  const QList<int> rows = selectedRows();
  const bool idle = !running();
  // Adding needs an open profile, the same rule addFiles checks.
  actAddPDFs->setEnabled(idle && FSettings->projectValid());
  actRemove->setEnabled(idle && !rows.isEmpty());
  actClear->setEnabled(idle);
  // Moving needs exactly one selected row that is not already at that end. With 3 rows and row 2
  // selected, Drag Down is disabled since 2 is 3 - 1.
  actMoveup->setEnabled(idle && rows.size() == 1 && rows.first() > 0);
  actMoveDown->setEnabled(idle && rows.size() == 1 && rows.first() < FFiles->rowCount() - 1);
  actCreatePDF->setEnabled(idle && IsOutputPathValid(FSettings->values().savePath, FFiles->rowCount()));
  // The save commands do not depend on a run.
  actSaveProfile->setEnabled(FSettings->canSaveProfile());
  actSaveProfileas->setEnabled(FSettings->canSaveProfileAs());
}

void TfrmMain::addFiles(const QStringList& Files, int Row) {
  // Without an open profile, dropped or chosen files are ignored.
  if (!FSettings->projectValid()) return;
  // A negative Row appends. A Row past the end is clamped, so Row 10 with 4 rows inserts at 4.
  int at = Row < 0 ? FFiles->rowCount() : std::min(Row, FFiles->rowCount());
  for (const QString& path : Files) {
    FileListRow row;
    row.path = QFileInfo(path).absoluteFilePath();
    const FileStamp stamp = StampOf(NameBytes(row.path));
    row.size = stamp.size;
    // The row is inserted before the prompt, so the file shows in the list while its password is
    // asked for.
    FFiles->insertFile(at, row);
    TFileFacts facts;
    const PromptResult opened =
        RunPasswordPrompt(this, row.path, [&facts](const QString& File, const QString& Password) {
          // facts keeps the result of the last attempt the prompt made, which ShowFacts then uses.
          facts = TPDFLibrary::ReadFileFacts(Wide(File), Wide(Password));
          return facts.Code;
        });
    if (opened.outcome == PromptOutcome::Cancelled) {
      // A cancelled prompt drops the file and leaves at unchanged, so the next file takes its
      // place.
      FFiles->removeFile(at);
      continue;
    }
    row.password = opened.password;
    ShowFacts(row, stamp, facts);
    FFiles->setRow(at, row);
    // Advancing keeps the added files in the order they were given.
    ++at;
  }
  updateActions();
}

void TfrmMain::recheckFiles() {
  for (int at = 0; at < FFiles->rowCount(); ++at) {
    FileListRow row = FFiles->row(at);
    const std::string path = NameBytes(row.path);
    FileStamp now = StampOf(path);
    // A file that exists but cannot be read is treated as gone.
    if (now.present && ::access(path.c_str(), R_OK) != 0) now = {};
    if (now.present) {
      // Read again only when the file changed since (other bytes, or back after it was gone).
      if (now == row.stamp) continue;
      ShowFacts(row, now, TPDFLibrary::ReadFileFacts(Wide(row.path), Wide(row.password)));
    } else {
      // Gone, or no longer readable: nothing of what was read stays.
      FileListRow gone;
      gone.path = row.path;
      gone.password = row.password;
      gone.problem = QString::fromStdString(UnreadableRowText(path));
      // A row already showing this problem, with no stamp and no page count, is left alone rather
      // than set again.
      if (gone.problem == row.problem && !row.stamp.present && row.pageCount < 0) continue;
      row = gone;
    }
    FFiles->setRow(at, row);
  }
}

void TfrmMain::removeSelected() {
  const QList<int> rows = selectedRows();
  // Removed from the highest row down.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) FFiles->removeFile(*it);
  updateActions();
}

void TfrmMain::moveSelected(int Step) {
  const QList<int> rows = selectedRows();
  // Moving applies only to a single selected row, and not past either end.
  if (rows.size() != 1) return;
  const int from = rows.first(), to = from + Step;
  if (to < 0 || to >= FFiles->rowCount()) return;
  // Moving row 2 down passes 4 to moveFile and then selects row 3. Moving row 2 up passes 1 and
  // selects row 1.
  FFiles->moveFile(from, Step > 0 ? to + 1 : to);
  gridImages->selectionModel()->select(FFiles->index(to, colFileName),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  gridImages->setCurrentIndex(FFiles->index(to, colFileName));
  updateActions();
}

void TfrmMain::createPDF() {
  if (running()) return;
  // What the last run wrote is no longer the news, whether this one starts or is refused.
  FReport->clear();
  // Refused silently when the output path and the row count do not pass, the same test that
  // enables Create PDF.
  if (!IsOutputPathValid(FSettings->values().savePath, FFiles->rowCount())) return;
  // A file gone since it was listed says so in its row, as the run's message will.
  recheckFiles();
  // Everything the job reads, taken now on this thread.
  FinishSettings finish;
  finish.values = FSettings->values();
  finish.leftInches = FSettings->offsetLeftInches();
  finish.topInches = FSettings->offsetTopInches();
  finish.picture = FSettings->watermarkImage().toStdString();
  // A non-empty problem text from the prepared settings stops the run with that text as a warning.
  if (const std::string problem = PrepareFinishSettings(finish); !problem.empty()) {
    QMessageBox::warning(this, "Create PDF", QString::fromStdString(problem));
    return;
  }
  const QString savePath = QString::fromStdString(finish.values.savePath);
  // A missing output folder is created with its parents. Only a failed creation stops the run.
  if (!QFileInfo(savePath).exists() && !QDir().mkpath(savePath)) {
    QMessageBox::warning(this, "Create PDF", QString("The folder \"%1\" cannot be created.").arg(savePath));
    return;
  }
  // A non-empty result names the folder that cannot be written.
  if (const std::string folder = UnwritableOutputFolder(finish.values.savePath); !folder.empty()) {
    QMessageBox::warning(
        this, "Create PDF",
        QString("The output folder \"%1\" cannot be written.").arg(QString::fromStdString(folder)));
    return;
  }
  std::vector<JoinRow> rows;
  // The rows are copied as name bytes and passwords, so the job does not read the model while it
  // runs.
  for (const FileListRow& row : FFiles->rows())
    rows.push_back({NameBytes(row.path), row.password.toStdString()});
  NamingContext naming;
  naming.savePath = finish.values.savePath;
  naming.sameNameMode = finish.values.sameNameMode;
  naming.defaultOutputFolder = TSettingsPages::defaultOutputFolder().toStdString();
  naming.now = LocalNow;
  // Overwrite questions go through the run controller.
  naming.confirmOverwrite = [this](const std::string& File) { return FRun->confirmOverwrite(File); };
  // The default output folder is created in case naming falls back to it. The result is not
  // checked.
  QDir().mkpath(QString::fromStdString(naming.defaultOutputFolder));

  // The string is shared by the job, which writes the output name, and the completion handler,
  // which reads it. The shared pointer keeps it alive for both copies.
  auto output = std::make_shared<std::string>();
  const bool openFolder = finish.values.openFolderWhenDone;
  // The first function is the job, given the run's hooks. The second runs with its outcome when it
  // ends.
  FRun->start(
      [this, rows, naming, finish, output](const JobHooks& Hooks) {
        return RunJoinJob(*FPDFLib, rows, naming, finish, Hooks, output.get());
      },
      [this, output, openFolder, savePath](JobOutcome Outcome) {
        FLastOutcome = Outcome;
        FLastOutput = QString::fromStdString(*output);
        // Nothing of the inputs stays in the engine between runs.
        FPDFLib->ForgetFiles();
        updateActions();
        std::vector<std::string> outputs;
        // The report gets an empty list when the job gave no output name.
        if (!output->empty()) outputs.push_back(*output);
        FReport->report(outputs, savePath, openFolder);
        emit runFinished();
      });
  // Called after start so the actions see the run and are disabled.
  updateActions();
}

// The opener is passed on to the output report.
void TfrmMain::setFolderOpener(FolderOpener Opener) { FReport->setOpener(std::move(Opener)); }

void TfrmMain::showEvent(QShowEvent* Event) {
  // The first showing sizes and centres it on its screen; a window shown again stays where it is.
  if (!FShown) FitIntoScreen(*this, true);
  FShown = true;
  QMainWindow::showEvent(Event);
}

void TfrmMain::changeEvent(QEvent* Event) {
  // Back from another program, where files may have been moved or deleted.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) recheckFiles();
  // The base class still handles every change event.
  QMainWindow::changeEvent(Event);
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
  // No close or quit during a run.
  if (running())
    Event->ignore();
  else
    Event->accept();
}

}  // namespace folivane
