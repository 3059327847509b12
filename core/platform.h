// Everything a program provides: the one list a new host implements. A program (a window
// program, a screensaver, the page, the capture tool, a test) defines each of these once, as
// link-time functions; a missing one is a link error, not a crash at run time.
//
// Who calls what: the core calls the three services (from renderFrame, initScene and the S
// toggle); the host kit's runHost (host/host_kit.h) calls the start-up steps in their order and
// debugTrace hands its finished lines to writeDebugTrace. A program that does not run through
// runHost (the capture tool, the benchmarks, most suites) provides only the services and the
// trace writer: host/headless/silent_services.cpp is the silent set.
//
// The list lives in core/ because the core itself needs the services declared; nothing here
// includes a platform header, so the core stays portable.
#pragma once

#include <cstdint>

// A started frame clock: the counter's counts per second, read once, and the counter's value
// taken immediately before initScene. elapsedSeconds counts from counterBase.
struct FrameClock {
    std::int64_t counterFrequency = 0;
    std::int64_t counterBase = 0;
};

namespace platform {

// --- The services, called by the core ---

// Replaces the window caption (the frame rate, every twentieth frame).
void setWindowCaption(const char* text);
// Plays the sound loop from its beginning, without end; silent when it cannot.
void playSoundLoop();
// Stops the loop that playSoundLoop started; harmless when nothing plays.
void stopSoundLoop();

// --- The trace writer, called by debugTrace ---

// Where a finished trace line goes (a debugger, stderr with --verbose, the console).
void writeDebugTrace(const char* text);

// --- The start-up steps, called by runHost in this order ---

// Makes windows possible (registers the window class, starts the video subsystem). False: the
// first failure.
bool prepareWindowing();
// Creates the window and makes its rendering context current. False: the second failure.
bool createWindow();
// Shows the window; by its return the client size has gone through clientSizeChanged.
void showWindow();
// Reads the counter's frequency and takes the clock base, and returns both; runHost keeps them
// as the host kit's frameClock.
FrameClock startClock();
// A modal error box captioned fatalCaption (or the platform's equivalent: a line on stderr, a
// line in the page); owned by the window for the third failure.
void showFatalBox(const char* text, bool ownedByWindow);
// From here on the frame-rate caption goes to the window; called right after runningFlag is
// set.
void startCaptions();
// Runs the event loop until the quit request and returns its exit code. It calls paintFrame
// for each frame it draws, clientSizeChanged for each size it learns of, and, when it stops
// drawing for a while (minimised, hidden, stopped), pauseFrameClock and resumeFrameClock.
int runEventLoop();

} // namespace platform
