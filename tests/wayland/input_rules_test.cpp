// When the pointer ends the screensaver. Headless sway has no pointer, so the end-to-end tests
// reach this only through the keyboard; here the drift rule on its own.
#include "host/wayland/input_rules.h"

#include <gtest/gtest.h>

TEST(ScreensaverPointer, EndsOnlyBeyondTheSlackFromWhereItEntered) {
    const struct {
        double x, y;
        bool ends;
    } cases[] = {
        {100.0, 100.0, false}, // where it came in
        {103.0, 104.0, false}, // 5 px away: a tremor
        {104.0, 104.0, true},  // 5.66 px away
        {100.0, 94.9, true},   // straight up, just beyond
        {95.5, 100.0, false},  // back within the slack on the other side
    };
    for (const auto& c : cases) {
        ScreensaverInput input;
        input.pointerEntered(100.0, 100.0);
        EXPECT_EQ(input.pointerMoved(c.x, c.y), c.ends) << c.x << ", " << c.y;
    }
}

TEST(ScreensaverPointer, SmallStepsAddUpAndEachEntryStartsAnew) {
    ScreensaverInput input;
    input.pointerEntered(10.0, 10.0);
    bool ended = false;
    int steps = 0;
    while (!ended && steps < 100) {
        ++steps;
        ended = input.pointerMoved(10.0 + steps, 10.0); // one pixel a step
    }
    EXPECT_EQ(steps, 6); // measured from the entry, not from the last motion

    // Onto another output's surface: its coordinates are its own, measured from its entry.
    input.pointerLeft();
    input.pointerEntered(600.0, 400.0);
    EXPECT_FALSE(input.pointerMoved(602.0, 401.0));
    // Motion with no entry seen (the compositor's enter came before the surface was ours):
    // the first position is the measure's start, not a jump from nowhere.
    ScreensaverInput fresh;
    EXPECT_FALSE(fresh.pointerMoved(500.0, 500.0));
    EXPECT_TRUE(fresh.pointerMoved(510.0, 500.0));
}
