/*
 * The split window takes one source PDF, reads its page count and information, and writes it out
 * in one of three modes. The output is finished by the settings pages wrapped around the source
 * page. readSource is the only place that sets the source's password, page count and file stamp.
 * Before a run, sourceCurrent compares the file with that stamp and reads it again if it has
 * changed. It also refuses a run whose page boxes were set against another page count. createPDF
 * then checks the settings and the output folder, and loads the mode's current pair into the
 * hidden range list. It hands the work to the run controller, whose finish step clears the engine
 * and reloads a source changed by the run.
 */
#include "app/ui/TfrmSplit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <ctime>

#include "app/core/FileStamp.h"
#include "app/core/JoinListRules.h"
#include "app/core/PageRemoval.h"
#include "app/core/ProfilePlaces.h"
#include "app/core/UnreadableFile.h"
#include "app/ui/ElidedLabel.h"
#include "app/ui/OutputReport.h"
#include "app/ui/PasswordPrompt.h"
#include "app/ui/ScreenFit.h"
#include "app/ui/TRunController.h"
#include "app/ui/TSettingsPages.h"
#include "app/wrapper/TPDFLibrary.h"

namespace folivane {
namespace {

// These convert between QString and the engine's wide strings as UTF-16, in both directions.
zenta::WideString Wide(const QString& Text) { return Text.toStdU16String(); }
QString FromWide(const zenta::WideString& Text) { return QString::fromStdU16String(Text); }

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX, thread-safe form; the result is passed to the naming context as its
  // clock.
  localtime_r(&now, &local);
  return local;
}

template <typename T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

// Wide enough for the page numbers of any source up to a million pages, so that opening one does
// not move the window's controls; a longer one widens the boxes and the words beside them wrap.
QSpinBox* PageSpin(const char* Name) {
  auto* spin = Named(new QSpinBox, Name);
  // The range is widened only so that sizeHint measures six digits. The width is then fixed, and
  // the range drops back to 0..0 until a source sets 1..N.
  spin->setRange(0, 999999);
  spin->setMinimumWidth(spin->sizeHint().width());
  spin->setRange(0, 0);
  spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return spin;
}

// The words after a mode's page boxes wrap where the window is narrow.
QLabel* ModeText(const char* Text) {
  auto* label = new QLabel(Text);
  label->setWordWrap(true);
  return label;
}

// This gives the singular for exactly one page. For example, 1 gives "1 page" and 8 gives "8
// pages".
QString PagesText(int Count) { return Count == 1 ? QString("1 page") : QString("%1 pages").arg(Count); }

// A line of the source's information: shortened where the window is narrower than its text.
QLabel* InfoLine(const char* Name) { return Named(new ElidedLabel(Qt::ElideRight), Name); }

}  // namespace

TfrmSplit::TfrmSplit(const QString& ProgramFolder, QWidget* Parent)
    : QDialog(Parent), FPDFLib(std::make_unique<TPDFLibrary>()) {
  setWindowTitle("Split PDF");
  resize(800, 520);
  auto* layout = new QVBoxLayout(this);
  FSettings = new TSettingsPages(makeSourcePage(), "Cut PDF File");
  FSettings->setProfilePage(TSettingsPages::kFirstPage);
  layout->addWidget(FSettings, 1);
  auto* commands = new QHBoxLayout;
  const auto command = [&](const char* Caption, auto Slot) {
    auto* button = new QPushButton(Caption);
    button->setFlat(true);
    commands->addWidget(button);
    // Each profile command is a flat button wired straight to a slot of the settings pages.
    connect(button, &QPushButton::clicked, FSettings, Slot);
  };
  command("New Profile...", &TSettingsPages::newProfile);
  command("Open Profile...", &TSettingsPages::openProfileWithDialog);
  command("Save Profile", &TSettingsPages::saveProfile);
  command("Save Profile as...", &TSettingsPages::saveProfileAs);
  commands->addStretch(1);
  // Outside the pages, at the lower right: in view whatever the page shows and however it scrolls.
  commands->addWidget(btnSplit = Named(new QPushButton("Split PDF"), "actCreatePDF"));
  connect(btnSplit, &QPushButton::clicked, this, &TfrmSplit::createPDF);
  layout->addLayout(commands);
  auto* status = Named(new QStatusBar, "StatusBar");
  status->setSizeGripEnabled(false);
  auto* place = Named(new ElidedLabel(Qt::ElideMiddle), "lblOutputPlace");
  status->addWidget(place, 1);
  layout->addWidget(status);
  FReport = new TOutputReport(place, this);
  FRun = new TRunController(this, {FSettings, btnSplit});
  // The source controls are enabled only once a profile is open. Without one, nothing can be
  // opened or split.
  connect(FSettings, &TSettingsPages::profileOpened, this, [this] {
    enableSourceControls(true);
    updateRangeActions();
  });
  enableSourceControls(false);
  FSettings->setProgramFolder(ProgramFolder);
  // An empty result means that no start profile was found, and the window stays with its source
  // controls disabled.
  const std::string found = StartProfile(ProgramFolder.toStdString());
  if (!found.empty() && FSettings->openProfile(QString::fromStdString(found))) FSettings->showPage(0);
  updateActions();
}

TfrmSplit::~TfrmSplit() = default;

QWidget* TfrmSplit::makeSourcePage() {
  auto* page = Named(new QWidget, "SourcePage");
  auto* layout = new QVBoxLayout(page);

  auto* source = new QGroupBox("Select PDF File");
  auto* sourceLayout = new QGridLayout(source);
  sourceLayout->addWidget(new QLabel("PDF File:"), 0, 0);
  sourceLayout->addWidget(edtPdfPath = Named(new QLineEdit, "edtPdfPath"), 0, 1);
  // The path is read-only, so it changes only through the open dialog or readSource.
  edtPdfPath->setReadOnly(true);
  sourceLayout->addWidget(btnOpenSource = Named(new QPushButton("..."), "btnOpenSource"), 0, 2);
  sourceLayout->addWidget(lblPagecount = InfoLine("lblPagecount"), 1, 1);
  sourceLayout->addWidget(lblfilesize = InfoLine("lblfilesize"), 2, 1);
  sourceLayout->addWidget(lblpdfTitle = InfoLine("lblpdfTitle"), 3, 1);
  sourceLayout->addWidget(lblPdfsubject = InfoLine("lblPdfsubject"), 4, 1);
  sourceLayout->addWidget(lblPdfauthor = InfoLine("lblPdfauthor"), 5, 1);
  sourceLayout->setColumnStretch(1, 1);
  layout->addWidget(source);

  // One line per mode: its button, then its page boxes and words.
  auto* mode = new QGroupBox("Select Mode");
  auto* modeLayout = new QGridLayout(mode);
  const auto line = [modeLayout](int Row, QRadioButton* Button, std::initializer_list<QWidget*> Boxes,
                                 const char* Words) {
    modeLayout->addWidget(Button, Row, 0);
    auto* rest = new QHBoxLayout;
    for (QWidget* box : Boxes) rest->addWidget(box);
    rest->addWidget(ModeText(Words), 1);
    modeLayout->addLayout(rest, Row, 1);
  };
  line(0, rdSplitEvery = Named(new QRadioButton("Split every "), "rdSplitEvery"),
       {edtEveryPage = PageSpin("edtEveryPage")}, "pages to one PDF file.");
  line(1, rdExtractpages = Named(new QRadioButton("Extract pages"), "rdExtractpages"),
       {new QLabel("from"), edtFrom = PageSpin("edtFrom"), new QLabel("to"), edtTo = PageSpin("edtTo")},
       ", and save the pages to one PDF file.");
  line(2, rdRemovePages = Named(new QRadioButton("Delete Pages"), "rdRemovePages"),
       {new QLabel("from"), edtFrom2 = PageSpin("edtFrom2"), new QLabel("to"), edtTo2 = PageSpin("edtTo2")},
       ", and save the rest pages to one PDF file.");
  modeLayout->setColumnStretch(1, 1);
  rdSplitEvery->setChecked(true);
  layout->addWidget(mode);

  layout->addWidget(makeRangeList());
  layout->addStretch(1);

  clearSourceInfo();
  connect(btnOpenSource, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, "Open PDF", QString(), "PDF Document | *.pdf (*.pdf)");
    if (!path.isEmpty()) openSource(path);
    // This also runs when the dialog is cancelled; the split button then keeps the state of the
    // current source.
    updateActions();
  });
  // The every-N box follows its radio button. enableSourceControls applies the same rule when the
  // controls are switched as a group.
  connect(rdSplitEvery, &QRadioButton::toggled, this, [this](bool On) { edtEveryPage->setEnabled(On); });
  return page;
}

// The range list a run reads its range from; kept out of sight, as a run always uses exactly the
// current pair of its mode.
QWidget* TfrmSplit::makeRangeList() {
  auto* box = Named(new QWidget, "RangeList");
  auto* layout = new QHBoxLayout(box);
  layout->addWidget(new QLabel("Set Page Range: "));
  gridPages = Named(new QTableWidget(0, 2), "gridPages");
  gridPages->setHorizontalHeaderLabels({"From (page)", "To (page)"});
  gridPages->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridPages->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridPages->setSelectionMode(QAbstractItemView::SingleSelection);
  gridPages->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  layout->addWidget(gridPages, 1);
  const auto command = [&](QAction*& Action, const char* Name, auto Slot) {
    Action = Named(new QAction(this), Name);
    addAction(Action);
    connect(Action, &QAction::triggered, this, Slot);
    auto* button = new QToolButton;
    button->setDefaultAction(Action);
    layout->addWidget(button);
  };
  command(actRangeAdd, "actRangeAdd", &TfrmSplit::addRange);
  command(actRangeDel, "actRangeDel", &TfrmSplit::deleteRange);
  command(actRangeClear, "actRangeClear", &TfrmSplit::clearRanges);
  connect(gridPages, &QTableWidget::itemSelectionChanged, this, &TfrmSplit::updateRangeActions);
  // The range list stays hidden: createPDF fills it with the selected mode's single pair just
  // before each run.
  box->setVisible(false);
  updateRangeActions();
  return box;
}

void TfrmSplit::addRange() {
  // The pair comes from the delete boxes in delete mode and from the extract boxes otherwise,
  // which includes split-every mode. For example, extracting from 3 to 5 appends the row {3, 5}.
  const bool remove = rdRemovePages->isChecked();
  const int row = gridPages->rowCount();
  gridPages->insertRow(row);
  const int values[] = {remove ? edtFrom2->value() : edtFrom->value(),
                        remove ? edtTo2->value() : edtTo->value()};
  for (int column = 0; column < 2; ++column) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, values[column]);
    item->setTextAlignment(Qt::AlignCenter);
    gridPages->setItem(row, column, item);
  }
  updateRangeActions();
}

void TfrmSplit::deleteRange() {
  const int row = gridPages->currentRow();
  if (row > 0 && gridPages->selectionModel()->isRowSelected(row, {})) gridPages->removeRow(row);
  updateRangeActions();
}

void TfrmSplit::clearRanges() {
  // Setting the row count to zero removes every row and its items at once.
  gridPages->setRowCount(0);
  updateRangeActions();
}

void TfrmSplit::updateRangeActions() {
  // Range commands stay disabled until the settings pages report a valid project.
  const bool open = FSettings != nullptr && FSettings->projectValid();
  const int row = gridPages->currentRow();
  actRangeDel->setEnabled(open && row > 0 && gridPages->selectionModel()->isRowSelected(row, {}));
  actRangeClear->setEnabled(open && gridPages->rowCount() > 0);
}

std::vector<PageRange> TfrmSplit::pageRanges() const {
  std::vector<PageRange> ranges;
  for (int row = 0; row < gridPages->rowCount(); ++row)
    ranges.push_back({gridPages->item(row, 0)->data(Qt::DisplayRole).toInt(),
                      gridPages->item(row, 1)->data(Qt::DisplayRole).toInt()});
  return ranges;
}

void TfrmSplit::enableSourceControls(bool On) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{edtPdfPath, rdSplitEvery, rdExtractpages, rdRemovePages, gridPages,
                                       edtFrom, edtTo, edtFrom2, edtTo2, btnOpenSource})
    control->setEnabled(On);
  // The every-N box is enabled only when the controls are on and split-every is the chosen mode.
  edtEveryPage->setEnabled(On && rdSplitEvery->isChecked());
}

void TfrmSplit::clearSourceInfo() {
  edtPdfPath->clear();
  // The information labels fall back to their bare captions, and the path edit is emptied as well.
  lblPagecount->setText("Total Page:");
  lblfilesize->setText("File Size:");
  lblpdfTitle->setText("Title:");
  lblPdfsubject->setText("Subject:");
  lblPdfauthor->setText("Author:");
}

void TfrmSplit::showSourceInfo(const TFileFacts& Facts) {
  // The page count shown is FPageCount, which readSource has already set from Facts.
  lblPagecount->setText(QString("Total Page:  %1").arg(FPageCount));
  // The size line is rewritten only when the stamp reports a size above zero.
  if (FSourceStamp.size > 0)
    lblfilesize->setText("File Size:  " + QString::fromStdString(FormatFileSize(FSourceStamp.size)));
  lblpdfTitle->setText("Title:  " + FromWide(Facts.Title));
  lblPdfsubject->setText("Subject:  " + FromWide(Facts.Subject));
  lblPdfauthor->setText("Author:  " + FromWide(Facts.Author));
}

void TfrmSplit::setPageSpinRanges(bool KeepValues) {
  for (QSpinBox* spin : {edtEveryPage, edtFrom, edtFrom2, edtTo, edtTo2}) {
    // With no pages, the range is 0..0. With N pages, it is 1..N, and QSpinBox clamps any kept
    // value into it. For example, after a re-read that drops 10 pages to 8, a kept 10 becomes 8.
    spin->setRange(FPageCount > 0 ? 1 : 0, FPageCount);
    if (!KeepValues) spin->setValue(1);
  }
}

PromptOutcome TfrmSplit::readSource(const QString& Path, const QString& Password, bool KeepValues) {
  // The stamp before the read: a change while it reads is seen the next time.
  const FileStamp stamp = StampOf(Path.toStdString());
  TFileFacts facts;
  const auto read = [&facts](const QString& File, const QString& Typed) {
    facts = TPDFLibrary::ReadFileFacts(Wide(File), Wide(Typed));
    return facts.Code;
  };
  PromptResult opened;
  // A known password is tried first. The prompt is skipped only when that read returns code 1;
  // otherwise the prompt runs from scratch with the same read callback.
  if (!Password.isEmpty() && read(Path, Password) == 1) {
    opened.outcome = PromptOutcome::OpenedWithPassword;
    opened.password = Password;
  } else {
    opened = RunPasswordPrompt(this, Path, read);
  }
  if (opened.outcome == PromptOutcome::Opened || opened.outcome == PromptOutcome::OpenedWithPassword) {
    FPDFPassword = opened.password;
    FPageCount = facts.PageCount;
    // The stamp, the password and the page count are committed together, and only when the source
    // opened.
    FSourceStamp = stamp;
    showSourceInfo(facts);
    setPageSpinRanges(KeepValues);
  } else {
    // A source that is not open leaves nothing of an earlier one behind.
    FPDFPassword.clear();
    FPageCount = 0;
    FSourceStamp = {};
    // clearSourceInfo also empties the path edit. A failed read puts the path back and names the
    // problem, while a cancelled prompt leaves the edit empty.
    clearSourceInfo();
    setPageSpinRanges(false);
    if (opened.outcome == PromptOutcome::Failed) {
      edtPdfPath->setText(Path);
      QMessageBox::warning(this, "Split PDF",
                           QString::fromStdString(UnreadableFileText(Path.toStdString(), facts.Code)));
    }
  }
  updateActions();
  return opened.outcome;
}

void TfrmSplit::openSource(const QString& Path) {
  const QString path = QFileInfo(Path).absoluteFilePath();
  edtPdfPath->setText(path);
  // A new source always resets the page boxes to 1 and tries no stored password.
  readSource(path, QString(), false);
  // The page boxes are now taken to be chosen against this count. It is 0 when the source did not
  // open.
  FChosenPageCount = FPageCount;
}

bool TfrmSplit::sourceCurrent() {
  const QString path = edtPdfPath->text();
  FileStamp now = StampOf(path.toStdString());
  // A file that exists but cannot be read is treated as gone.
  if (now.present && !QFileInfo(path).isReadable()) now = {};
  if (!now.present) {
    // Gone since it was opened: said now, and kept in the window should it come back.
    QMessageBox::warning(this, "Split PDF", QString::fromStdString(UnreadableFileText(path.toStdString())));
    return false;
  }
  if (now != FSourceStamp) {
    // Other bytes than those read: read again, with the password it was opened with first.
    const PromptOutcome outcome = readSource(path, FPDFPassword, true);
    if (outcome != PromptOutcome::Opened && outcome != PromptOutcome::OpenedWithPassword) return false;
  }
  if (FPageCount <= 0) return false;
  // If the count changed, the run is refused once. For example, if 10 pages were chosen and the
  // file now has 8, the user is warned and the new count becomes the chosen one, so the next
  // attempt can proceed.
  if (FPageCount == FChosenPageCount) return true;
  // The pages chosen were pages of another file: none is split before the user chose again.
  QMessageBox::warning(
      this, "Split PDF",
      QString("\"%1\" has %2 now, not %3 as when its pages were chosen; nothing was written. "
              "The page boxes show its pages now: choose them again.")
          .arg(path, PagesText(FPageCount), QString::number(FChosenPageCount)));
  FChosenPageCount = FPageCount;
  return false;
}

void TfrmSplit::reloadSource() {
  const QString path = edtPdfPath->text();
  // Read again only when the file changed; a source gone is named when the next run is asked for.
  if (path.isEmpty() || StampOf(path.toStdString()) == FSourceStamp || !QFileInfo(path).isFile()) {
    updateActions();
    return;
  }
  readSource(path, FPDFPassword, true);
}

bool TfrmSplit::running() const { return FRun->running(); }

bool TfrmSplit::canCreatePDF() const {
  // A source the engine could not read has no pages to split; one gone since is named by the run.
  return !running() && FPageCount > 0 && !edtPdfPath->text().isEmpty();
}

void TfrmSplit::updateActions() { btnSplit->setEnabled(canCreatePDF()); }

bool TfrmSplit::checkPageRange() {
  const bool remove = rdRemovePages->isChecked();
  const int from = remove ? edtFrom2->value() : edtFrom->value();
  const int to = remove ? edtTo2->value() : edtTo->value();
  // Equal bounds are allowed and select a single page; only a start beyond the end is refused. For
  // example, from 5 to 3 is rejected.
  if (from > to) {
    QMessageBox::warning(this, "Range Setting", "Page number is not valid, please check!");
    return false;
  }
  return true;
}

void TfrmSplit::createPDF() {
  if (running()) return;
  // What the last run wrote is no longer the news, whether this one starts or is refused.
  FReport->clear();
  // The checks run in order and stop at the first refusal. sourceCurrent may re-read the file, so
  // the range check sees the boxes after any clamping.
  if (!canCreatePDF() || !sourceCurrent() || !checkPageRange()) return;
  FinishSettings finish;
  finish.values = FSettings->values();
  finish.leftInches = FSettings->offsetLeftInches();
  finish.topInches = FSettings->offsetTopInches();
  finish.picture = FSettings->watermarkImage().toStdString();
  // PrepareFinishSettings returns an empty string when the finish settings can be used, and a
  // message otherwise.
  if (const std::string problem = PrepareFinishSettings(finish); !problem.empty()) {
    QMessageBox::warning(this, "Split PDF", QString::fromStdString(problem));
    return;
  }
  const QString savePath = QString::fromStdString(finish.values.savePath);
  if (!QFileInfo(savePath).exists() && !QDir().mkpath(savePath)) {
    QMessageBox::warning(this, "Split PDF", QString("The folder \"%1\" cannot be created.").arg(savePath));
    return;
  }
  if (const std::string folder = UnwritableOutputFolder(finish.values.savePath); !folder.empty()) {
    QMessageBox::warning(
        this, "Split PDF",
        QString("The output folder \"%1\" cannot be written.").arg(QString::fromStdString(folder)));
    return;
  }
  SplitRequest request;
  request.source = edtPdfPath->text().toStdString();
  request.password = FPDFPassword.toStdString();
  request.mode = rdSplitEvery->isChecked()     ? SplitMode::Every
                 : rdExtractpages->isChecked() ? SplitMode::Extract
                                               : SplitMode::Remove;
  // This guards against a zero in the every-N box so the job always gets at least one page per
  // file.
  request.everyPages = std::max(1, edtEveryPage->value());
  request.pages = FPageCount;
  // The range list holds exactly the mode's current pair.
  clearRanges();
  // This runs in every mode, including split-every, so pageRanges always returns exactly one pair.
  addRange();
  request.ranges = pageRanges();
  // A removal that leaves no page is refused here, before a run starts.
  if (request.mode == SplitMode::Remove) {
    // An empty problem string means the removal leaves at least one page.
    if (const std::string problem = RemovalProblem(request.source, request.ranges, FPageCount);
        !problem.empty()) {
      QMessageBox::warning(this, "Remove Page", QString::fromStdString(problem));
      return;
    }
  }
  NamingContext naming;
  naming.savePath = finish.values.savePath;
  naming.sameNameMode = finish.values.sameNameMode;
  naming.defaultOutputFolder = TSettingsPages::defaultOutputFolder().toStdString();
  naming.now = LocalNow;
  naming.confirmOverwrite = [this](const std::string& File) { return FRun->confirmOverwrite(File); };
  // The default output folder is created up front.
  QDir().mkpath(QString::fromStdString(naming.defaultOutputFolder));

  // The output list is shared by the run and finish callbacks, so what the job writes is still
  // there when the finish step copies it.
  auto outputs = std::make_shared<std::vector<std::string>>();
  FRun->start(
      [this, request, naming, finish, outputs](const JobHooks& Hooks) {
        return RunSplitJob(*FPDFLib, request, naming, finish, Hooks, outputs.get());
      },
      [this, outputs, savePath, openFolder = finish.values.openFolderWhenDone,
       usedRanges = request.mode != SplitMode::Every](JobOutcome Outcome) {
        FLastOutcome = Outcome;
        FLastOutputs = *outputs;
        // Nothing of the source stays in the engine between runs.
        FPDFLib->ForgetFiles();
        // The ranges written are done with; those of a run that wrote nothing stay.
        if (usedRanges && Outcome == JobOutcome::Done) clearRanges();
        // This re-reads the source only if the run changed its file on disk.
        reloadSource();
        FReport->report(FLastOutputs, savePath, openFolder);
        emit runFinished();
      });
  updateActions();
}

void TfrmSplit::setFolderOpener(FolderOpener Opener) { FReport->setOpener(std::move(Opener)); }

void TfrmSplit::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centred the first time; kept where the user left it afterwards, as long as it is on the screen.
  FitIntoScreen(*this, !FShown);
  FShown = true;
}

void TfrmSplit::closeEvent(QCloseEvent* Event) {
  // A close request during a run is ignored, so the window cannot go away under its own job.
  if (running())
    Event->ignore();
  else
    Event->accept();
}

void TfrmSplit::reject() {
  // Escape and other rejects are dropped while a run is in progress, for the same reason.
  if (!running()) QDialog::reject();
}

}  // namespace folivane
