/*
 * Holds the join list's rows as a flat table model. data turns each FileListRow into the
 * per-column texts the card delegate reads. Internal drags carry row numbers under a private MIME
 * type, while dropped PDF URLs are handed on through filesDropped for the window to load. Rows
 * change only through insertFile, setRow, removeFile, moveFile and clear, each wrapped in the
 * matching begin/end notifications so attached views stay in step.
 */
#include "app/ui/TFileListModel.h"

#include <QDataStream>
#include <QFileInfo>
#include <QMimeData>

#include "app/core/JoinListRules.h"
#include "app/ui/FileNameText.h"

namespace folivane {
namespace {

constexpr const char* kRowsMime = "application/x-folivane-rows";
const char* const kHeaders[] = {" ICON", " FILE", "FileSize", "Title", "Subject", "Author", "", "", "", ""};
constexpr int kColumns = FileListColumnCount;

}  // namespace

int TFileListModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FRows.size(); }
int TFileListModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : kColumns; }

QVariant TFileListModel::data(const QModelIndex& Index, int Role) const {
  // Rows past the end give an empty value instead of reading out of range.
  if (!Index.isValid() || Index.row() >= FRows.size()) return {};
  const FileListRow& row = FRows[Index.row()];
  if (Role == Qt::ToolTipRole) return "File location: " + ShownName(row.path);
  if (Role != Qt::DisplayRole) return {};
  switch (Index.column()) {
    case colPath:
      return ShownName(row.path);
    case colPagecount:
      // A file that cannot be read (or no longer) says why in place of its page count.
      if (!row.problem.isEmpty() || row.pageCount < 0) return row.problem;
      return QString("Page number: %1;").arg(row.pageCount);
    case colFilesize:
      // A size of zero or less shows an empty cell.
      return row.size > 0 ? "File size: " + QString::fromStdString(FormatFileSize(row.size)) : QString();
    case colTitle:
      return row.title;
    case colSubject:
      return row.subject;
    case colAuthor:
      return row.author;
    case colLocation:
      return "File location: " + ShownName(row.path);
    case colFileName:
      return QFileInfo(ShownName(row.path)).fileName();
    default:
      return {};
  }
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section < 0 || Section >= kColumns)
    return {};
  return QString(kHeaders[Section]);
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& Index) const {
  const Qt::ItemFlags base = QAbstractTableModel::flags(Index) | Qt::ItemIsDropEnabled;
  return Index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

Qt::DropActions TFileListModel::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

QStringList TFileListModel::mimeTypes() const { return {kRowsMime, "text/uri-list"}; }

QMimeData* TFileListModel::mimeData(const QModelIndexList& Indexes) const {
  // A selection gives one index per column of a row, so row numbers are collected without repeats.
  QList<int> rows;
  for (const QModelIndex& index : Indexes)
    if (index.isValid() && !rows.contains(index.row())) rows.append(index.row());
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << rows;
  auto* data = new QMimeData;
  data->setData(kRowsMime, bytes);
  return data;
}

bool TFileListModel::canDropMimeData(const QMimeData* Data, Qt::DropAction, int, int,
                                     const QModelIndex&) const {
  return Data && (Data->hasFormat(kRowsMime) || Data->hasUrls());
}

bool TFileListModel::dropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int,
                                  const QModelIndex& Parent) {
  if (!Data || Action == Qt::IgnoreAction) return false;
  // The drop target is the given row, else the row dropped on, else the end of the list.
  int target = Row >= 0 ? Row : Parent.isValid() ? Parent.row() : FRows.size();
  if (Data->hasFormat(kRowsMime)) {
    QList<int> rows;
    QDataStream stream(Data->data(kRowsMime));
    stream >> rows;
    // Only a single-row drag moves anything; several rows are refused.
    if (rows.size() != 1) return false;
    moveFile(rows.first(), target);
    return false;  // the move is done: the view removes nothing
  }
  QStringList files;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().compare("pdf", Qt::CaseInsensitive) == 0)
      files.append(LocalFileName(url));
  if (files.isEmpty()) return false;
  emit filesDropped(files, target);
  return true;
}

void TFileListModel::insertFile(int Index, const FileListRow& Row) {
  // An out-of-range index is clamped, so a negative one inserts at the top and a large one
  // appends.
  Index = std::clamp(Index, 0, static_cast<int>(FRows.size()));
  beginInsertRows({}, Index, Index);
  FRows.insert(Index, Row);
  endInsertRows();
}

void TFileListModel::setRow(int Index, const FileListRow& Row) {
  if (Index < 0 || Index >= FRows.size()) return;
  FRows[Index] = Row;
  emit dataChanged(index(Index, 0), index(Index, kColumns - 1));
}

void TFileListModel::removeFile(int Index) {
  if (Index < 0 || Index >= FRows.size()) return;
  beginRemoveRows({}, Index, Index);
  FRows.removeAt(Index);
  endRemoveRows();
}

void TFileListModel::clear() {
  beginResetModel();
  FRows.clear();
  endResetModel();
}

bool TFileListModel::moveFile(int From, int To) {
  if (From < 0 || From >= FRows.size()) return false;
  To = std::clamp(To, 0, static_cast<int>(FRows.size()));
  // Moving a row to its own position or just below it leaves the order unchanged, so nothing is
  // done.
  if (To == From || To == From + 1) return false;
  if (!beginMoveRows({}, From, From, {}, To)) return false;
  // beginMoveRows counts To before the row is taken out, while QList::move counts after; moving
  // row 1 to 4 in a list of five places it at index 3.
  FRows.move(From, To > From ? To - 1 : To);
  endMoveRows();
  return true;
}

}  // namespace folivane
