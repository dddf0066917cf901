/*
 * Lays out and paints the join list's file cards. cardTexts computes each text's rectangle and
 * shortened string from the row's sibling columns, and paint draws the selection panel, the file
 * icon and then those same texts, so layout and drawing share one computation. Sizes follow the
 * font's line spacing.
 */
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
  // Four text lines or the icon box, whichever is taller, plus padding above and below; a line
  // spacing of 17 gives max(72, 68) + 8 = 80.
  return std::max(kIconBox, 4 * Metrics.lineSpacing()) + 2 * kPadding;
}

QSize FileCardDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const {
  return {kTextLeft + 544, cardHeight(Option.fontMetrics)};
}

QList<FileCardDelegate::CardText> FileCardDelegate::cardTexts(const QStyleOptionViewItem& Option,
                                                              const QModelIndex& Index) {
  const QRect card = Option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const int line = Option.fontMetrics.lineSpacing();
  const int gap = line;  // between texts side by side
  // kTextLeft counts from the row's edge, but card is already inset by kPadding, so the padding is
  // taken back.
  const int left = card.left() + kTextLeft - kPadding;
  const int width = std::max(0, card.right() - left);
  QFont bold = Option.font;
  bold.setBold(true);
  QList<CardText> texts;
  const auto add = [&](int Column, int Line, int Left, int Width, const QFont& Font) {
    const int room = std::max(0, Width);
    texts.append({Column, QRect(Left, card.top() + Line * line, room, line), Font,
                  QFontMetrics(Font).elidedText(Cell(Index, Column), Qt::ElideMiddle, room)});
  };
  add(colFileName, 0, left, width, bold);
  add(colLocation, 1, left, width, Option.font);
  // The fourth line splits into three equal columns with two gaps; a width of 600 and a gap of 17
  // give (600 - 34) / 3 = 188.
  const int third = std::max(0, width - 2 * gap) / 3;
  // The page count, or why there is none, in full where it fits; the size after it.
  const int counted =
      std::min(width, std::max(third, Option.fontMetrics.horizontalAdvance(Cell(Index, colPagecount))));
  add(colPagecount, 2, left, counted, Option.font);
  add(colFilesize, 2, left + counted + gap, width - counted - gap, Option.font);
  add(colTitle, 3, left, third, Option.font);
  add(colAuthor, 3, left + third + gap, third, Option.font);
  // The subject takes the remainder, so pixels lost to rounding the thirds are not left unused at
  // the right.
  add(colSubject, 3, left + 2 * (third + gap), width - 2 * (third + gap), Option.font);
  return texts;
}

void FileCardDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                             const QModelIndex& Index) const {
  QStyleOptionViewItem option = Option;
  initStyleOption(&option, Index);
  // Cleared so that the style draws only the background and selection, not this index's display
  // text.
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
  for (const CardText& text : cardTexts(Option, Index)) {
    Painter->setFont(text.font);
    Painter->drawText(text.place, Qt::AlignLeft | Qt::AlignVCenter, text.shown);
  }
  Painter->restore();
}

}  // namespace folivane
