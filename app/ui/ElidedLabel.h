#pragma once
// A one-line label of plain text that gives way to the window: a text longer than its room is
// shown shortened with "..." (the whole text as its tool tip) instead of widening the window.
#include <QLabel>

namespace folivane {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(Qt::TextElideMode Mode, QWidget* Parent = nullptr);

  QSize minimumSizeHint() const override;
  // The text as drawn in the label's present width.
  QString shownText() const;

 protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

 private:
  Qt::TextElideMode FMode;
};

}  // namespace folivane
