// The frame-rate display of --fps, as the daemon's other hacks show theirs: a line of text in
// the lower-left corner of the picture, drawn by the hack over each finished frame. The core
// knows nothing of it.
#pragma once

#include <cstdint>
#include <string>

// Counts painted frames and gives the rate over each second that has passed.
class FrameRateCounter {
  public:
    // One painted frame at NOW (nanoseconds). True when a new rate is ready.
    bool frame(std::int64_t now);
    // The latest rate, frames a second; 0 before the first second has passed.
    double rate() const { return rate_; }

  private:
    std::int64_t start_ = 0;
    long frames_ = 0;
    double rate_ = 0.0;
};

// "FPS: 59.9", or "FPS: -" before the first rate.
std::string frameRateText(double rate);

// Draws TEXT in the lower-left corner of a WIDTH x HEIGHT picture, over what the frame drew,
// with the GL context current. Every GL state it changes (matrices, viewport, enables, colour)
// is put back, so the next frame starts as the scene left it. Only the characters of
// frameRateText are drawn; others leave a space.
void drawRateOverlay(const std::string& text, int width, int height);
