#pragma once
// A main window inside the available area of its screen, whatever the screen's size and scale:
// no larger than that area less the window's frame, and placed inside it.
class QWidget;

namespace folivane {

// Bounds Window's size to the available area of its screen (its frame included) and moves it
// inside: to the centre when Centre, else only as far as it sticks out. Called as the window is
// shown, so that it never opens beyond the screen; the window's minimum size still holds. A frame
// not known yet is guessed, and the window is fitted again once the window system tells it.
void FitIntoScreen(QWidget& Window, bool Centre);

}  // namespace folivane
