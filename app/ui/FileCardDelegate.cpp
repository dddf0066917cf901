#include "app/ui/FileCardDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "app/ui/TFileListModel.h"

namespace folivane {
namespace {

constexpr int kIconBox = 72;  // the icon's place, left of the texts
constexpr int kTextLeft = 96;
constexpr int kPadding = 4;

QString Cell(const QModelIndex& Row, int Column) {
  return Row.sibling(Row.row(), Column).data(Qt::DisplayRole).toString();
}

}  // namespace

int FileCardDelegate::cardHeight(const QFontMetrics& Metrics) {
  return std::max(kIconBox, 4 * Metrics.lineSpacing()) + 2 * kPadding;
}

QSize FileCardDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const {
  return {kTextLeft + 544, cardHeight(Option.fontMetrics)};
}

void FileCardDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                             const QModelIndex& Index) const {
  QStyleOptionViewItem option = Option;
  initStyleOption(&option, Index);
  option.text.clear();
  QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, Painter, option.widget);

  Painter->save();
  const QRect card = Option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const QIcon icon = style->standardIcon(QStyle::SP_FileIcon, nullptr, option.widget);
  const int iconSide = std::min(card.height(), kIconBox - 2 * kPadding);
  icon.paint(Painter, QRect(card.left(), card.top(), iconSide, iconSide));

  const bool selected = (Option.state & QStyle::State_Selected) != 0;
  Painter->setPen(Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const int line = Option.fontMetrics.lineSpacing();
  const int left = card.left() + kTextLeft - kPadding;
  const int width = std::max(0, card.right() - left);
  const auto text = [&](int Column, int Top, int Left, int Width, const QFont& Font) {
    Painter->setFont(Font);
    const QFontMetrics metrics(Font);
    Painter->drawText(QRect(Left, card.top() + Top, Width, line), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(Cell(Index, Column), Qt::ElideMiddle, Width));
  };
  QFont bold = Option.font;
  bold.setBold(true);
  text(colFileName, 0, left, width, bold);
  text(colLocation, line, left, width, Option.font);
  const int third = width / 3;
  // The page count, or why there is none, in full; the size after it.
  const int counted = std::min(
      width, std::max(third, Option.fontMetrics.horizontalAdvance(Cell(Index, colPagecount)) + line));
  text(colPagecount, 2 * line, left, counted, Option.font);
  text(colFilesize, 2 * line, left + counted, width - counted, Option.font);
  text(colTitle, 3 * line, left, third, Option.font);
  text(colAuthor, 3 * line, left + third, third, Option.font);
  text(colSubject, 3 * line, left + 2 * third, width - 2 * third, Option.font);
  Painter->restore();
}

}  // namespace folivane
