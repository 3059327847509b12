// One frame as a window program paints it, and the host state it shares with the start-up order.
// Kept apart from runHost so that a window procedure can be linked and tested without a
// platform's start-up steps.
#pragma once

#include <cstdint>

// True from the successful return of initScene to the end of the event loop.
extern bool runningFlag;
extern std::int64_t counterFrequency;
extern std::int64_t counterBase;

// One paint: while runningFlag is set, advances the frame clock from the counter reading and
// renders a frame, and returns true (the host then swaps); otherwise does nothing and returns
// false.
bool paintFrame(std::int64_t counter);
