// The start-up order every host follows, the failure boxes on its way, and the frame step.
//
// A host fills a HostPlatform with its own window, context, clock and loop, and its entry point
// returns runHost's result. This keeps the order of start-up and its three failures in one place,
// and lets the tests walk it with a fake platform, without a display.
#pragma once

#include <cstdint>

struct HostPlatform {
    // Registers the window class (or initialises the video subsystem). False: the first failure.
    bool (*registerWindowClass)();
    // Creates the window and makes its rendering context current. False: the second failure.
    bool (*createWindow)();
    // Shows the window; by its return the client size is stored and the viewport set.
    void (*showWindow)();
    // Reads the counter's frequency into counterFrequency and the base into counterBase.
    void (*startClock)();
    // A modal error box captioned fatalCaption; owned by the window for the third failure.
    void (*showFatalBox)(const char* text, bool ownedByWindow);
    // Saves the window for the caption service; called right after runningFlag is set.
    void (*saveMainWindow)();
    // Runs the message loop until the quit request; returns its exit code.
    int (*runMessageLoop)();
};

// The host state the start-up order and the frame step share.
extern bool runningFlag;
extern std::int64_t counterFrequency;
extern std::int64_t counterBase;

// Start-up, loop and shutdown in their order. Returns the exit code: 0 after a start-up failure,
// otherwise the loop's.
int runHost(const HostPlatform& platform);

// One paint: while runningFlag is set, advances the frame clock from the counter reading and
// renders a frame, and returns true (the host then swaps); otherwise does nothing and returns
// false.
bool paintFrame(std::int64_t counter);
