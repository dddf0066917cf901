#pragma once
// The join window's list of files, in merge order: name, place, page count, size, information,
// and the password each file was opened with (never shown). Rows move by drag and drop; files
// dropped from a file manager are handed to the window, which adds them where they were dropped.
#include <QAbstractTableModel>
#include <QList>
#include <QUrl>

#include "app/core/FileStamp.h"

namespace folivane {

// The list's columns. The password (colSecurity) is never shown; colIcon holds the file's picture.
enum FileListColumn {
  colPath,
  colPagecount,
  colFilesize,
  colTitle,
  colSubject,
  colAuthor,
  colSecurity,
  colIcon,
  colLocation,
  colFileName,
  FileListColumnCount
};

struct FileListRow {
  QString path;
  int pageCount = -1;  // -1: the engine could not read it
  QString problem;     // why the file cannot be read (or no longer), shown in place of the page count
  qint64 size = -1;
  QString title, subject, author;
  QString password;
  FileStamp stamp;  // the file as it was when the row was read; none when it could not be opened
};

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& Indexes) const override;
  bool canDropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int Column,
                       const QModelIndex& Parent) const override;
  bool dropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int Column,
                    const QModelIndex& Parent) override;

  const QList<FileListRow>& rows() const { return FRows; }
  const FileListRow& row(int Index) const { return FRows[Index]; }
  void insertFile(int Index, const FileListRow& Row);
  void setRow(int Index, const FileListRow& Row);
  void removeFile(int Index);
  void clear();
  // Moves the row at From to To (both positions in the list before the move).
  bool moveFile(int From, int To);

 signals:
  // Local files dropped from outside, to be added from row Row on.
  void filesDropped(const QStringList& Files, int Row);

 private:
  QList<FileListRow> FRows;
};

}  // namespace folivane
