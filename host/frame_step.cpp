// One painted frame, and the frame clock it advances: the part of the host kit that a window
// procedure links without a platform's start-up steps.
#include "host/host_kit.h"

#include "scene/scene.h"

bool runningFlag = false;
FrameClock frameClock;

namespace {
// The counter of the last painted frame, and whether one has been painted yet: a resume takes
// out everything from that frame on.
std::int64_t lastPaintCounter = 0;
bool painted = false;
bool paused = false;
// Where the pause's span starts: the last painted frame, or the pause itself before any frame.
std::int64_t pauseStart = 0;
// The span the latest resume took out, in counts, reported with the first frame after it.
std::int64_t resumedSpan = -1;
} // namespace

void pauseFrameClock(std::int64_t counter) {
    if (paused) {
        return;
    }
    paused = true;
    pauseStart = painted ? lastPaintCounter : counter;
}

void resumeFrameClock(std::int64_t counter) {
    if (!paused) {
        return;
    }
    paused = false;
    // Moving the base forward by the span keeps elapsedSeconds at the last painted frame's
    // value at this instant, so the next frame steps only by the time since the resume.
    const std::int64_t span = counter > pauseStart ? counter - pauseStart : 0;
    frameClock.counterBase += span;
    lastPaintCounter += span;
    resumedSpan = span;
}

bool frameClockPaused() {
    return paused;
}

bool paintFrame(std::int64_t counter) {
    if (!runningFlag) {
        return false;
    }
    resumeFrameClock(counter);
    advanceFrameClock(counter, frameClock);
    lastPaintCounter = counter;
    painted = true;
    if (resumedSpan >= 0 && frameClock.counterFrequency > 0) {
        debugTrace("Clock resumed: %.3f s unseen taken out, first step %.3f s\n",
                   static_cast<double>(resumedSpan) /
                       static_cast<double>(frameClock.counterFrequency),
                   static_cast<double>(frameDelta));
        resumedSpan = -1;
    }
    renderFrame();
    return true;
}
