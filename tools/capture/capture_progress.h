// Progress of a capture on stderr: a bar redrawn in place on a terminal, a few plain lines
// otherwise (a log file or a pipe gets no carriage returns).
#pragma once

#include <chrono>

class CaptureProgress {
  public:
    CaptureProgress(long total, bool onTerminal);
    // After frame `written` (1-based) of the total has been saved.
    void update(long written);
    // Ends the bar's line.
    void finish();

  private:
    long total;
    bool onTerminal;
    int lastShown = -1; // percent, or tenth for plain lines
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
};
