// When the pointer ends the screensaver: the rule alone, apart from the seat's listeners, so that
// it can be tried without a pointer.
//
// A key pressed, a button pressed, a wheel turned or a screen touched ends it at once. Keys held
// when the keyboard came to the screensaver (the one that started it, say) do not, nor do
// releases. The pointer ends it when it has moved more than a few pixels from where it was first
// seen on a surface: a table's tremor or a mouse's settling after the last touch does not.
#pragma once

class ScreensaverInput {
  public:
    // How far, in the surface's logical pixels, the pointer may drift before it counts.
    static constexpr double pointerSlack = 5.0;

    // The pointer came onto a surface at X, Y: where its drift is measured from.
    void pointerEntered(double x, double y);
    // The pointer is at X, Y on the surface it entered. True: the screensaver ends.
    bool pointerMoved(double x, double y);
    // The pointer left the surface: its next entry starts a new measure.
    void pointerLeft();

  private:
    bool anchored_ = false;
    double anchorX_ = 0.0;
    double anchorY_ = 0.0;
};
