/*
 * Turns counter readings into sleep times by stepping a deadline one period per frame.
 */
#include "host/frame_cap.h"

FrameCap::FrameCap(int maxFps, std::int64_t frequency)
    : period_(maxFps > 0 ? frequency / maxFps : 0) {}

FrameCap FrameCap::everyCounts(std::int64_t period) {
    FrameCap cap(0, 0);
    cap.period_ = period > 0 ? period : 0;
    return cap;
}

std::int64_t FrameCap::waitAfterFrame(std::int64_t now) {
    if (period_ <= 0) {
        return 0;
    }
    deadline_ = started_ ? deadline_ + period_ : now + period_;
    started_ = true;
    // With period 100 and deadline 1200, 1250 returns 0 but 1300 restarts at 1400.
    if (now - deadline_ >= period_) {
        deadline_ = now + period_;
    }
    return deadline_ > now ? deadline_ - now : 0;
}
