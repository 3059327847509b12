/*
 * Measures pointer drift from a fixed anchor, not between events, so slow movement adds up.
 */
#include "host/wayland/input_rules.h"

void ScreensaverInput::pointerEntered(double x, double y) {
    anchored_ = true;
    anchorX_ = x;
    anchorY_ = y;
}

bool ScreensaverInput::pointerMoved(double x, double y) {
    if (!anchored_) {
        // Motion without an entry seen first: measure from here.
        pointerEntered(x, y);
        return false;
    }
    const double dx = x - anchorX_;
    const double dy = y - anchorY_;
    // Squared distances need no root; exactly 5 pixels still passes: (3, 4) gives 25, not above
    // 25.
    return dx * dx + dy * dy > pointerSlack * pointerSlack;
}

void ScreensaverInput::pointerLeft() {
    anchored_ = false;
}
