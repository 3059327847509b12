// A frame-rate cap that sleeps: for machines where the swap does not wait for the display.
// Frames are paced against a schedule of deadlines one period apart, so a rate such as 60 a
// second holds on average even though each sleep ends a little late; a frame that falls more
// than a period behind starts the schedule anew instead of being followed by a burst.
#pragma once

#include <cstdint>

class FrameCap {
  public:
    // At most maxFps frames a second of a counter that runs at frequency; 0 for no cap.
    FrameCap(int maxFps, std::int64_t frequency);
    // At most one frame every period counts, for a cap given as a delay; 0 for no cap.
    static FrameCap everyCounts(std::int64_t period);
    // Called after each frame with the counter's reading; returns how many counts to sleep
    // before the next frame (0: go on at once).
    std::int64_t waitAfterFrame(std::int64_t now);

  private:
    std::int64_t period_ = 0;
    std::int64_t deadline_ = 0;
    bool started_ = false;
};
