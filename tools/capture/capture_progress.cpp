#include "tools/capture/capture_progress.h"

#include <cmath>
#include <cstdio>

CaptureProgress::CaptureProgress(long totalFrames, bool terminal)
    : total(totalFrames), onTerminal(terminal) {}

void CaptureProgress::update(long written) {
    const int percent = static_cast<int>(written * 100 / total);
    if (onTerminal) {
        // Redraw only when the bar changes, so a fast capture does not spend its time printing.
        if (percent == lastShown && written != total) {
            return;
        }
        lastShown = percent;
        constexpr int barWidth = 40;
        char bar[barWidth + 1];
        const int filled = percent * barWidth / 100;
        for (int i = 0; i < barWidth; ++i) {
            bar[i] = i < filled ? '#' : '.';
        }
        bar[barWidth] = '\0';
        // The rate so far, and the time left at that rate.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const double rate = seconds > 0 ? static_cast<double>(written) / seconds : 0.0;
        const long left = rate > 0 ? std::lround(static_cast<double>(total - written) / rate) : 0;
        // Trailing spaces cover a longer line drawn before.
        std::fprintf(stderr, "\r[%s] %3d%%  frame %ld/%ld  %.1f frames/s  %ld:%02ld left  ", bar,
                     percent, written, total, rate, left / 60, left % 60);
        std::fflush(stderr);
        return;
    }
    // Plain lines at each tenth, and the last frame.
    const int tenth = percent / 10;
    if (tenth == lastShown && written != total) {
        return;
    }
    lastShown = tenth;
    std::fprintf(stderr, "frame %ld/%ld (%d%%)\n", written, total, percent);
}

void CaptureProgress::finish() {
    if (onTerminal) {
        std::fputc('\n', stderr);
    }
}
