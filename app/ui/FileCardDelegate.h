#pragma once
// Draws a row of the join window's list as a card: the file's icon on the left, its name on top,
// "File location: " with the path under it, then page count and size, then title, author and
// subject. Rows of files from one folder read apart by their names.
#include <QStyledItemDelegate>

namespace folivane {

class FileCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

  // The height of a card for the given font.
  static int cardHeight(const QFontMetrics& Metrics);
};

}  // namespace folivane
