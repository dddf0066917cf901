#pragma once
// Draws a row of the join window's list as a card: the file's icon on the left, its name on top,
// "File location: " with the path under it, then page count and size, then title, author and
// subject. Rows of files from one folder read apart by their names.
#include <QFont>
#include <QList>
#include <QRect>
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

  // A text of a card: the list's column it shows, its place, its font, and the text as drawn
  // there (shortened with "…" where the place is narrower than the text).
  struct CardText {
    int column;
    QRect place;
    QFont font;
    QString shown;
  };
  // The texts of the card of Index in Option's rectangle, as paint draws them: texts side by side
  // on a line keep a gap between their places at every width.
  static QList<CardText> cardTexts(const QStyleOptionViewItem& Option, const QModelIndex& Index);
};

}  // namespace folivane
