// The hack's X side: the display, the window it draws into (the daemon's, one given by id, the
// root, or its own), the visual and the GLX context, the X error handlers, and the wait for X
// events or the next frame. It knows nothing of the scene, the clock or the sound; the start-up
// steps of core/platform.h that it defines (prepareWindowing, createWindow, showWindow,
// showFatalBox) use it.
#pragma once

#include "host/xscreensaver/hack_options.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

// Everything the hack holds on the X server, in one place, so that releasing it releases all
// of it and leaves nothing half-reset.
struct HackWindow {
    Display* display = nullptr;
    // The window whose size is followed and whose end ends the hack.
    Window target = None;
    // Where GL draws: the target itself, or a child made inside it.
    Window drawable = None;
    bool ownWindow = false;
    bool childWindow = false;
    Colormap colormap = None;
    GLXContext context = nullptr;
    Atom deleteWindowAtom = None;
    int width = 0;
    int height = 0;
    // Set when the target went away (its DestroyNotify, or a BadWindow under a request).
    bool gone = false;
    // Why a start-up step failed, for the one line on stderr.
    std::string failureCause;
};

// The one window state; its fields are read by the loop and the overlay.
const HackWindow& hackWindow();

// Which window createWindow makes or adopts, and the name the failure line starts with. Called
// before runHost.
void requestHackWindow(HackTarget target, unsigned long windowId, const std::string& programName);

// What the wait ended on.
enum class HackWake {
    Frame,     // the next frame is due
    Interrupt, // a signal arrived: the caller looks at its flags
    End,       // the window went away or its close was asked for
};

// Handles every X event waiting (a new size goes through clientSizeChanged), then sleeps on the
// connection until WAKE_AT (nanoseconds of CLOCK_MONOTONIC), an X event or a signal, whichever
// comes first, handling the events as they come. Without a wait left it returns Frame at once
// after handling what is waiting.
HackWake waitForEventsOrFrame(std::int64_t wakeAt);

// Swaps the drawable's buffers.
void swapHackWindow();

// Destroys the context, the windows the hack made and their colormap, closes the display and
// resets the whole state; harmless when nothing was made.
void releaseHackWindow();

// CLOCK_MONOTONIC in nanoseconds: the hack's frame counter.
std::int64_t hackNanoseconds();
