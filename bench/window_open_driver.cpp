// Opens one source in a window as the user does, offscreen, for window_open_bench.sh: the split
// window's "..." (openSource) or the join window's "Add PDF" (addFiles), the password typed into
// the dialog when one is given. With --extract N the split window then extracts the source's
// last N pages into OUTDIR ("Split PDF" in its extract mode, on its worker, as a user runs it).
// Prints what the window shows, then the memory the process held before the source was opened,
// its peak, what it holds once the window has read the file and, after a run, once the run ended
// (kB, from /proc/self/status), all while the window still shows the source.
//
//   window_open_driver split|join FILE [--password PW] [--extract N OUTDIR]
//
// Exit status 0 when the window read the file (and the run wrote its output), 1 when not, 2 for
// bad arguments.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/ui/TFileListModel.h"
#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"

namespace {

using namespace folivane;

// A line "Key:   123 kB" of /proc/self/status, in kB.
long StatusKB(const char* Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(Key);
  while (std::getline(status, line))
    if (line.compare(0, length, Key) == 0 && line.size() > length && line[length] == ':')
      return std::atol(line.c_str() + length + 1);
  return -1;
}

// Types Password into each password dialog the window shows.
void AnswerPasswordDialogs(const QString& Password) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [Password] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* edit = modal ? modal->findChild<QLineEdit*>("edtPassword") : nullptr) {
      edit->setText(Password);
      QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
    }
  });
  timer->start(10);
}

int Usage() {
  std::fputs("usage: window_open_driver split|join FILE [--password PW] [--extract N OUTDIR]\n", stderr);
  return 2;
}

// "Split PDF" in extract mode for the last Last pages into Folder; true when it wrote them.
bool ExtractLast(TfrmSplit& Window, int Pages, int Last, const QString& Folder) {
  SettingsValues v = Window.settings()->values();
  v.savePath = Folder.toStdString();
  v.openFolderWhenDone = false;
  Window.settings()->setValues(v);
  Window.findChild<QRadioButton*>("rdExtractpages")->setChecked(true);
  Window.findChild<QSpinBox*>("edtTo")->setValue(Pages);
  Window.findChild<QSpinBox*>("edtFrom")->setValue(std::max(1, Pages - Last + 1));
  QEventLoop loop;
  QObject::connect(&Window, &TfrmSplit::runFinished, &loop, &QEventLoop::quit);
  Window.createPDF();
  if (!Window.running()) return false;
  loop.exec();
  return Window.lastOutcome() == JobOutcome::Done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "split") != 0 && std::strcmp(argv[1], "join") != 0)) return Usage();
  const bool split = std::strcmp(argv[1], "split") == 0;
  QString password, outFolder;
  int extract = 0;
  for (int k = 3; k < argc; ++k) {
    if (std::strcmp(argv[k], "--password") == 0 && k + 1 < argc) {
      password = QString::fromLocal8Bit(argv[++k]);
    } else if (std::strcmp(argv[k], "--extract") == 0 && k + 2 < argc && split) {
      extract = std::atoi(argv[++k]);
      outFolder = QString::fromLocal8Bit(argv[++k]);
    } else {
      return Usage();
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[2]);
  if (!password.isEmpty()) AnswerPasswordDialogs(password);
  // The program folder holds no profile: the user's own (or the delivered one) is opened.
  const QString program = QDir::tempPath();
  int status = 1;
  long before = 0;
  const auto report = [&before](const char* After) {
    std::printf("before_kB %ld\npeak_kB %ld\n%s_kB %ld\n", before, StatusKB("VmHWM"), After,
                StatusKB("VmRSS"));
  };
  if (split) {
    TfrmSplit window(program);
    before = StatusKB("VmRSS");
    window.openSource(file);
    std::printf("%s\n", window.findChild<QLabel*>("lblPagecount")->text().toLocal8Bit().constData());
    status = window.canCreatePDF() ? 0 : 1;
    report("held");
    if (status == 0 && extract > 0) {
      const int pages = window.findChild<QSpinBox*>("edtTo")->maximum();
      status = ExtractLast(window, pages, extract, outFolder) ? 0 : 1;
      report("after_run");
    }
  } else {
    TfrmMain window(program);
    before = StatusKB("VmRSS");
    window.addFiles({file});
    const TFileListModel& list = *window.fileList();
    if (list.rowCount() == 1) {
      const QString pages = list.data(list.index(0, colPagecount), Qt::DisplayRole).toString();
      std::printf("%s\n", pages.toLocal8Bit().constData());
      status = list.row(0).pageCount > 0 ? 0 : 1;
    }
    report("held");
  }
  return status;
}
