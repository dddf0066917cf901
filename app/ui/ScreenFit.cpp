#include "app/ui/ScreenFit.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace folivane {
namespace {

// Whether the window system has told Window's frame yet: a frame around the window (while a
// window manager reparents a window, X11 may report a frame of no size for a moment).
bool FrameKnown(const QWidget& Window) {
  const QRect frame = Window.frameGeometry();
  return frame != Window.geometry() && frame.contains(Window.geometry());
}

// The frame the window system puts around Window: known once the window has one, else the
// style's title bar with room for a window manager's larger one.
QMargins FrameOf(const QWidget& Window) {
  const QRect frame = Window.frameGeometry(), inner = Window.geometry();
  if (FrameKnown(Window)) {
    // At a scale that is not whole the frame's pixels are rounded to the window's units, maybe
    // down: one unit more on each side keeps the last pixel inside.
    const qreal scale = Window.devicePixelRatioF();
    const int rounding = scale == std::floor(scale) ? 0 : 1;
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom()) +
           rounding;
  }
  const int border = std::max(1, Window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  const int title =
      std::max(Window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 2 * Window.fontMetrics().height());
  return {border, title + border, border, border};
}

// A window placed before its frame was known is placed again, once, when the frame is told: the
// window manager's borders may be larger than the guess on some side (a title bar of its own
// height, a handle along the bottom), and a window that fills the area would stick out by that.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget& Window) : QObject(&Window), FWindow(&Window) {
    Window.installEventFilter(this);
  }
  void arm() { FPending = true; }
  static FrameWatch& Of(QWidget& Window) {
    for (QObject* child : Window.children())
      if (auto* watch = dynamic_cast<FrameWatch*>(child)) return *watch;
    return *new FrameWatch(Window);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (!FPending || Watched != FWindow) return false;
    switch (Event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Paint:
      case QEvent::WindowActivate:
      case QEvent::ActivationChange:
        // Asked of the window system as the frame is read: known once it has framed the window.
        if (FWindow->isVisible() && FrameKnown(*FWindow)) {
          FPending = false;
          // After the event: the window is not moved in the middle of painting it.
          QMetaObject::invokeMethod(
              this,
              [Window = FWindow] {
                if (Window && Window->isVisible()) FitIntoScreen(*Window, false);
              },
              Qt::QueuedConnection);
        }
        break;
      case QEvent::Hide:
        FPending = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QPointer<QWidget> FWindow;
  bool FPending = false;
};

}  // namespace

void FitIntoScreen(QWidget& Window, bool Centre) {
  const QScreen* screen = Window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const bool known = FrameKnown(Window);
  const QMargins frame = FrameOf(Window);
  const QSize room = area.size().shrunkBy(frame);
  const QSize least = Window.minimumSize().expandedTo(Window.minimumSizeHint());
  const QSize size = Window.size().boundedTo(room).expandedTo(least);

  QRect outer(Window.frameGeometry().topLeft(), size.grownBy(frame));
  if (Centre) outer.moveCenter(area.center());
  // Inside the area; where the window cannot fit, its title bar stays reachable.
  outer.moveRight(std::min(outer.right(), area.right()));
  outer.moveBottom(std::min(outer.bottom(), area.bottom()));
  outer.moveLeft(std::max(outer.left(), area.left()));
  outer.moveTop(std::max(outer.top(), area.top()));
  // The window's own rectangle, inside the frame: a move of a window whose frame is not known yet
  // would place the window itself there, its title bar above it.
  const QRect inner = outer.marginsRemoved(frame);
  if (inner != Window.geometry()) Window.setGeometry(inner);
  if (!known) FrameWatch::Of(Window).arm();
}

}  // namespace folivane
