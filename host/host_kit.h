// Everything a program may call: the host kit every program shares. What a program must provide
// in return is listed in core/platform.h; docs/architecture.md has both lists as one table.
//
//   runHost            the start-up order, the event loop and the shutdown
//   paintFrame         one frame from a counter reading (the host swaps after it)
//   clientSizeChanged  every client size the host learns of
//   setProjectionAspect  a picture that follows the window's shape (the page only)
//   toggleSound, setTextureFlag   the S and T keys
//   pauseFrameClock, resumeFrameClock   around a stretch in which nothing is drawn
//   debugTrace         the one log line
#pragma once

#include "core/host.h"

#include <cstdint>

// --- The program's fixed texts ---

// Start-up failures, each shown in a modal error box before the program exits with code 1.
inline constexpr const char* fatalCaption = "Fatal Blow";
inline constexpr const char* registerFailureText =
    "Failed to register the idiot window class, right before creating the window.";
inline constexpr const char* createFailureText = "Failed to create the effect window.";
inline constexpr const char* initFailureText = "Failed to initialize the visual effect.";

// The window's class name and its caption until the first frame-rate caption.
inline constexpr const char* windowTitle = "Kestrune";

// --- Start-up, loop and shutdown ---

// The exit code after a start-up failure's box, so that scripts and launchers can tell.
inline constexpr int startupFailureCode = 1;

// Start-up, loop and shutdown in their order, through the platform's steps. Returns the exit
// code: startupFailureCode after a start-up failure, otherwise the loop's.
int runHost();

// True from the successful return of initScene to the end of the event loop.
extern bool runningFlag;

// --- The frame clock ---

// The clock that platform::startClock started. A host reads counterFrequency from it (to pace
// or sleep); only the kit moves counterBase.
extern FrameClock frameClock;

// One paint: while runningFlag is set, advances the frame clock from the counter reading and
// renders a frame, and returns true (the host then swaps); otherwise does nothing and returns
// false.
bool paintFrame(std::int64_t counter);

// Time nobody saw is not animated. A host that stops drawing (minimised, hidden, stopped) calls
// pauseFrameClock when it stops and resumeFrameClock when it draws again: the span from the last
// painted frame to the resume is taken out of the clock, so the first frame after it steps by
// one frame's time, not by the hidden span. Both are harmless when repeated; a paint while
// paused resumes first. A host that never stops drawing never calls them, and its clock is the
// plain quotient.
void pauseFrameClock(std::int64_t counter);
void resumeFrameClock(std::int64_t counter);
bool frameClockPaused();

// The clock arithmetic: elapsedSeconds becomes the rounded quotient of (counter - counterBase)
// and counterFrequency, and frameDelta the unrounded quotient minus the previous rounded
// elapsedSeconds.
void advanceFrameClock(std::int64_t counter, const FrameClock& clock);

// Long runs. elapsedSeconds is single precision, so left as the plain quotient its unit grows
// with the running time: 15.6 ms after a day and a half, 62.5 ms after a week, every step off by
// up to half of that and the motion juddering. The one use of the absolute time is the camera's
// sway, periodic in 4 pi seconds, so once the quotient reaches frameClockRebaseSeconds the kit
// takes whole sway periods out of counterBase: the sway goes on without a jump, and every step
// stays within a few microseconds of the true one for any running time.
inline constexpr double swayPeriodSeconds = 4.0 * 3.14159265358979323846;
inline constexpr double frameClockRebaseSeconds = 64.0 * swayPeriodSeconds; // about 13.4 min

// What the re-basing has taken out so far. The counts are worked out from the whole number of
// periods each time, so the rounding of one take to whole counts never adds up over many.
struct FrameClockRebase {
    std::int64_t periods = 0;
    std::int64_t counts = 0;
};

// When the quotient at COUNTER has reached frameClockRebaseSeconds, moves clock.counterBase on by
// the whole sway periods in it and moves elapsedSeconds, the previous frame's value, back by the
// same time, so that the next advanceFrameClock still measures its step from that frame. Returns
// the counts taken out (0 when it was not yet time).
std::int64_t rebaseFrameClock(std::int64_t counter, FrameClock& clock, FrameClockRebase& taken);

// Whether paintFrame re-bases the clock: on for every program but the Windows window program,
// which sets it off before runHost and keeps the plain quotient of its clock.
extern bool frameClockRebases;

// --- Size and keys ---

// Stores the client size in windowWidth and windowHeight (a 0 kept as it is) and sets the
// viewport with resizeViewport. Needs the rendering context current. Every host calls this for
// every size it learns of, the first included.
void clientSizeChanged(int width, int height);

// Sets the GL viewport to the client size. A height of 0 (a minimised window) becomes 1, so the
// viewport stays valid. The projection is not touched: it keeps the aspect ratio of the size at
// start-up.
void resizeViewport(int width, int height);

// Gives the projection the aspect ratio of WIDTH x HEIGHT (a height of 0 counts as 1), between
// frames, with the rendering context current. For a host whose picture follows its window's
// shape (the page, on a resize or a rotation); the desktop window programs never call it, so
// their picture keeps the aspect of the size at start-up and stretches with the window.
// At 4:3 and wider the view is 55 degrees high; narrower (a phone upright) it is as wide as the
// 4:3 view and taller (pageFieldOfView), so the whole scene stays in it.
void setProjectionAspect(int width, int height);
// The vertical field of view, in degrees, that setProjectionAspect gives WIDTH x HEIGHT.
double pageFieldOfView(int width, int height);

// Key S: stops the loop, or starts it again from its first sample.
void toggleSound();
// Key T: flips textureFlag between 1 and 0 (0 shows the opaque floor).
void setTextureFlag();

// --- The log ---

// A printf-style line formatted into 1,024 bytes and handed to platform::writeDebugTrace. The
// program issues it once, when its window is created.
void debugTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
