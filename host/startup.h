// The start-up order every window program follows, the failure boxes on its way, and the steps
// each platform gives it.
//
// The platform steps are link-time functions, as the core's host services are: each window
// program defines them once (host/win32/, host/sdl/), and the start-up test defines fakes.
// runHost keeps the order of start-up and its three failures in one place.
#pragma once

namespace platform {
// Makes windows possible (registers the window class, starts the video subsystem). False: the
// first failure.
bool prepareWindowing();
// Creates the window and makes its rendering context current. False: the second failure.
bool createWindow();
// Shows the window; by its return the client size is stored and the viewport set.
void showWindow();
// Reads the counter's frequency into counterFrequency and the base into counterBase.
void startClock();
// A modal error box captioned fatalCaption; owned by the window for the third failure.
void showFatalBox(const char* text, bool ownedByWindow);
// From here on the frame-rate caption goes to the window; called right after runningFlag is
// set.
void startCaptions();
// Runs the event loop until the quit request; returns its exit code.
int runEventLoop();
} // namespace platform

// The exit code after a start-up failure's box, so that scripts and launchers can tell.
inline constexpr int startupFailureCode = 1;

// Start-up, loop and shutdown in their order. Returns the exit code: startupFailureCode after a
// start-up failure, otherwise the loop's.
int runHost();
