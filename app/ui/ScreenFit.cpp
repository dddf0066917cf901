#include "app/ui/ScreenFit.h"

#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace folivane {
namespace {

// The frame the window system puts around Window: known once the window has one, else the
// style's title bar with room for a window manager's larger one.
QMargins FrameOf(const QWidget& Window) {
  const QRect frame = Window.frameGeometry(), inner = Window.geometry();
  if (frame != inner)
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  const int border = std::max(1, Window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  const int title =
      std::max(Window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 2 * Window.fontMetrics().height());
  return {border, title + border, border, border};
}

}  // namespace

void FitIntoScreen(QWidget& Window, bool Centre) {
  const QScreen* screen = Window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = FrameOf(Window);
  const QSize room = area.size().shrunkBy(frame);
  const QSize least = Window.minimumSize().expandedTo(Window.minimumSizeHint());
  const QSize size = Window.size().boundedTo(room).expandedTo(least);
  if (size != Window.size()) Window.resize(size);

  QRect outer(Window.frameGeometry().topLeft(), size.grownBy(frame));
  if (Centre) outer.moveCenter(area.center());
  // Inside the area; where the window cannot fit, its title bar stays reachable.
  outer.moveRight(std::min(outer.right(), area.right()));
  outer.moveBottom(std::min(outer.bottom(), area.bottom()));
  outer.moveLeft(std::max(outer.left(), area.left()));
  outer.moveTop(std::max(outer.top(), area.top()));
  Window.move(outer.topLeft());
}

}  // namespace folivane
