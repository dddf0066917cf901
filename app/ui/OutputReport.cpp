/*
 * Builds the status-line text naming where a run's outputs went and, when asked, hands the output
 * folder to a folder opener. A run counter makes a late answer about an earlier run change
 * nothing, and a QPointer guard ignores answers that arrive after the report is gone.
 */
#include "app/ui/OutputReport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace folivane {
namespace {

QString Quoted(const QString& Text) { return "\"" + QDir::toNativeSeparators(Text) + "\""; }

}  // namespace

FolderOpener DesktopFolderOpener(int SettleMs) {
  return [SettleMs](const QString& Folder, std::function<void(bool)> Done) {
    auto* process = new QProcess;
    // The finish, start-failure and timer callbacks may each fire; the shared flag lets only the
    // first one reach Done.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, Done](bool Shown) {
      if (*answered) return;
      *answered = true;
      Done(Shown);
    };
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int Code, QProcess::ExitStatus How) {
                       answer(How == QProcess::NormalExit && Code == 0);
                       process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError Error) {
                       // Only a process that never started is answered and deleted here; a started
                       // one is handled by the finished connection.
                       if (Error != QProcess::FailedToStart) return;
                       answer(false);
                       process->deleteLater();
                     });
    // Still running after SettleMs counts as shown; because the timer's context is the process, it
    // does not fire once the process is deleted.
    QTimer::singleShot(SettleMs, process, [answer] { answer(true); });
    process->start("xdg-open", {Folder});
  };
}

QString OutputPlaceText(const std::vector<std::string>& Outputs) {
  if (Outputs.empty()) return {};
  if (Outputs.size() == 1) return "Saved as " + Quoted(QString::fromStdString(Outputs.front())) + ".";
  std::vector<std::pair<QString, int>> folders;
  for (const std::string& output : Outputs) {
    // Outputs are grouped by absolute folder in order of first appearance; a/1.pdf, b/2.pdf,
    // a/3.pdf give 2 files saved in "a", 1 file saved in "b".
    const QString folder = QFileInfo(QString::fromStdString(output)).absolutePath();
    auto it = std::find_if(folders.begin(), folders.end(), [&](const auto& F) { return F.first == folder; });
    if (it == folders.end())
      folders.emplace_back(folder, 1);
    else
      ++it->second;
  }
  QStringList parts;
  for (const auto& [folder, count] : folders)
    parts << QString("%1 %2 saved in %3").arg(count).arg(count == 1 ? "file" : "files", Quoted(folder));
  return parts.join(", ") + ".";
}

TOutputReport::TOutputReport(QLabel* StatusLine, QObject* Parent)
    : QObject(Parent), FStatusLine(StatusLine), FOpener(DesktopFolderOpener()) {}

void TOutputReport::clear() {
  // Bumping the run number makes any pending opener answer stale.
  ++FRun;
  if (FStatusLine) FStatusLine->clear();
}

void TOutputReport::report(const std::vector<std::string>& Outputs, const QString& SavePath,
                           bool OpenFolder) {
  const int run = ++FRun;
  const QString place = OutputPlaceText(Outputs);
  if (FStatusLine) FStatusLine->setText(place);
  // A run that wrote nothing has nothing to show there.
  if (!OpenFolder || Outputs.empty()) return;
  // Absolute: the opener reads no name as one of its options.
  const QFileInfo info(SavePath);
  // A SavePath naming an existing file shows that file's folder; anything else is taken as the
  // folder itself.
  const QString folder = info.isFile() ? info.absolutePath() : info.absoluteFilePath();
  const auto notShown = [this, run, place, folder] {
    if (run != FRun || !FStatusLine) return;
    const QString problem = "The folder " + Quoted(folder) + " could not be opened.";
    FStatusLine->setText(place.isEmpty() ? problem : problem + " " + place);
  };
  // A folder that does not exist, or the lack of an opener, is reported at once without calling
  // any opener.
  if (!QFileInfo(folder).isDir() || !FOpener) {
    notShown();
    return;
  }
  FOpener(folder, [self = QPointer<TOutputReport>(this), notShown](bool Shown) {
    if (self && !Shown) notShown();
  });
}

}  // namespace folivane
