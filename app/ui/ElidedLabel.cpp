/*
 * Draws the label's text shortened to its width with the chosen elide mode, and offers the whole
 * text as a tool tip only where it was shortened; painting and the tool tip both go through
 * shownText, so they agree.
 */
#include "app/ui/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace folivane {

ElidedLabel::ElidedLabel(Qt::TextElideMode Mode, QWidget* Parent) : QLabel(Parent), FMode(Mode) {
  setTextFormat(Qt::PlainText);
  // An ignored horizontal policy lets the layout make the label narrower than its text, so a long
  // text cannot widen the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(QStringLiteral("...")) + margins.left() + margins.right(),
          QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), FMode, contentsRect().width() - 2 * margin());
}

bool ElidedLabel::event(QEvent* Event) {
  // A tool tip set by the caller wins; only without one is the whole text offered.
  if (Event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    // The whole text where it is shortened.
    auto* help = static_cast<QHelpEvent*>(Event);
    if (shownText() != text())
      QToolTip::showText(help->globalPos(), text(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(Event);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shownText(), foregroundRole());
}

}  // namespace folivane
