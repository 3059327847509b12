// The effect in a web page: a thin host over Emscripten's HTML5 and WebGL 2 interfaces that gives
// the shared start-up order (host/host_kit.h) its browser steps. This file holds the entry, the
// clock and the loop: frames are painted on the browser's animation frames, on the shared frame
// clock read from performance.now(), and the GL 1.1 layer (gl11/) draws what each frame
// collected. The page's controls and keys (web_page.js) reach the kit through the exported
// kestrune* functions below.
//
// Frames are held while the page is paused, hidden or without its context: nothing is drawn and
// the kit's frame clock is paused, so time nobody saw is not animated and the first frame after
// it steps by one frame's time.
//
// With ?capture=SECONDS (web_page.js reads it) the frames are stepped 1/60 s apart instead of
// read from the clock, and the frame at that time is held still.
//
// Not here: the canvas and the context (web_window.cpp), the services (web_services.cpp), the
// start-up order (host/startup.cpp), the frame step (host/frame_step.cpp), the toggles
// (host/host_logic.cpp), the data files (web_page.js fetches them before main runs).
#include "core/host.h"
#include "gl11/layer.h"
#include "host/host_kit.h"
#include "host/web/web_host.h"
#include "host/web/web_page.h"

#include <emscripten/emscripten.h>

#include <cstdint>

namespace {
// The frame clock counts microseconds of performance.now(); a capture counts frames.
constexpr std::int64_t microsecondsPerSecond = 1000000;
constexpr std::int64_t captureRate = 60;
// A still frame drawn while held moves the picture on by one frame at 60 a second.
constexpr std::int64_t stillStep = microsecondsPerSecond / 60;
// A capture renders as many frames as fit in this time per animation frame, so that the page
// stays responsive and the browser does not take it for hung.
constexpr double captureSliceMs = 40.0;

std::int64_t capturedFrames = 0;
unsigned holdReasons = 0;
bool stillWanted = false;
bool firstFramePainted = false;

void painted() {
    gl11::flush();
    if (!firstFramePainted) {
        firstFramePainted = true;
        webFirstFrame();
    }
}

// Frame n of a capture is shown at n / 60 s, as the capture tool steps it. Held, one frame at
// most, and only when a still is wanted.
void paintCaptureSlice() {
    const double sliceStart = emscripten_get_now();
    while (capturedFrames < webhost::capture.frames) {
        if (holdReasons != 0) {
            if (!stillWanted) {
                return;
            }
            stillWanted = false;
        }
        ++capturedFrames;
        if (paintFrame(capturedFrames)) {
            painted();
        }
        if (holdReasons != 0 || emscripten_get_now() - sliceStart > captureSliceMs) {
            break;
        }
    }
    if (capturedFrames == webhost::capture.frames) {
        // The last frame stays on the canvas: the drawing buffer is preserved and nothing
        // draws again.
        emscripten_cancel_main_loop();
        webCaptureDone();
    }
}

void paintAnimationFrame() {
    if (webhost::capture.on) {
        paintCaptureSlice();
        return;
    }
    if (holdReasons == 0) {
        if (paintFrame(webhost::clockCounter())) {
            painted();
        }
        return;
    }
    if (!stillWanted || (holdReasons & webhost::contextLost) != 0) {
        return;
    }
    // One still, one frame's time on, and the clock paused again from it.
    stillWanted = false;
    const std::int64_t now = webhost::clockCounter();
    resumeFrameClock(now);
    if (paintFrame(now + stillStep)) {
        painted();
    }
    pauseFrameClock(now + stillStep);
}
} // namespace

std::int64_t webhost::clockCounter() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

void webhost::hold(unsigned reason, bool on) {
    const unsigned before = holdReasons;
    holdReasons = on ? (before | reason) : (before & ~reason);
    // Held before anything was drawn, the element still shows one frame, and says it is ready.
    if (!firstFramePainted && holdReasons != 0) {
        stillWanted = true;
    }
    if (capture.on) {
        return; // a capture counts frames, not time: held, it simply steps no further
    }
    if (before == 0 && holdReasons != 0) {
        pauseFrameClock(clockCounter());
    } else if (before != 0 && holdReasons == 0) {
        resumeFrameClock(clockCounter());
    }
}

void webhost::repaintHeld() {
    if (holdReasons != 0) {
        stillWanted = true;
    }
}

FrameClock platform::startClock() {
    FrameClock clock;
    if (webhost::capture.on) {
        clock.counterFrequency = captureRate;
        clock.counterBase = 0;
        return clock;
    }
    clock.counterFrequency = microsecondsPerSecond;
    clock.counterBase = webhost::clockCounter();
    return clock;
}

int platform::runEventLoop() {
    // A page opened in a background tab, or under reduced motion, starts held, with one still
    // frame to show.
    const unsigned startHeld = static_cast<unsigned>(webStartHeld());
    if (startHeld != 0) {
        webhost::hold(startHeld, true);
        stillWanted = true;
    }
    // On the browser's animation frames (a rate of 0). The loop never returns: main's stack is
    // unwound here and the page keeps running the frames.
    // The page's shape may already be narrower than the scene's 4:3.
    setProjectionAspect(windowWidth, windowHeight);
    emscripten_set_main_loop(paintAnimationFrame, 0, EM_TRUE);
    return 0;
}

// The page's controls and keys. Each returns the state it leaves, for the control to show.
extern "C" {
// S, or the sound control: 1 when the loop is wanted now.
EMSCRIPTEN_KEEPALIVE int kestruneToggleSound() {
    toggleSound();
    return soundFlag;
}

// T, the floor control or the element's "floor": 1 when the floor is now opaque. A held picture
// is drawn again with it.
EMSCRIPTEN_KEEPALIVE int kestruneToggleFloor() {
    setTextureFlag();
    webhost::repaintHeld();
    return textureFlag == 0 ? 1 : 0;
}

// The pause control, Space, the page's visibility and the element's place on the screen: REASON
// is pausedByUser, pageHidden or outOfView.
EMSCRIPTEN_KEEPALIVE void kestruneHold(int reason, int on) {
    const auto bit = static_cast<unsigned>(reason) &
                     (webhost::pausedByUser | webhost::pageHidden | webhost::outOfView);
    if (bit != 0) {
        webhost::hold(bit, on != 0);
    }
}

// The element's new size (its ResizeObserver), or a new device pixel ratio.
EMSCRIPTEN_KEEPALIVE void kestruneFit() {
    webhost::fitCanvas();
}

// The element is removed: no frame is drawn again, and the page gives the context back.
EMSCRIPTEN_KEEPALIVE void kestruneStop() {
    emscripten_cancel_main_loop();
    webhost::hold(webhost::pausedByUser, true);
}
}

int main() {
    return runHost();
}
