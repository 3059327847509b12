// What the page's three C++ files share: web_main.cpp (the entry, the loop and the clock),
// web_window.cpp (the canvas and its WebGL 2 context) and web_services.cpp (the services). Not
// part of any contract: the page's own business.
#pragma once

#include <cstdint>

namespace webhost {

// The ?capture=SECONDS request, read by prepareWindowing: frames stepped 1/60 s apart instead
// of read from the clock, the last one held still. A width of 0 follows the page's size.
struct CaptureRequest {
    bool on = false;
    int width = 0;
    int height = 0;
    std::int64_t frames = 0;
};
extern CaptureRequest capture;

// Why the frames are held: while any is set nothing is drawn and the frame clock is paused.
enum HoldReason : unsigned {
    pausedByUser = 1u, // the pause control, Space, or a start under reduced motion
    pageHidden = 2u,   // a background tab, a minimised window, a locked phone
    contextLost = 4u,  // the WebGL context is gone until the browser gives it back
    outOfView = 8u,    // the element is scrolled out of view
};
// Sets or clears one reason. The first set pauses the frame clock; the last clear resumes it,
// so the first frame after it steps by one frame's time.
void hold(unsigned reason, bool on);
// Asks for one still frame while held (the canvas was resized, and so cleared, or the context
// came back): the picture is drawn again, moved on by one frame's time.
void repaintHeld();

// The frame clock's counter: microseconds of performance.now().
std::int64_t clockCounter();

// The drawing buffer at the canvas's size in device pixels (or the capture's size), the
// viewport and, once running, the projection's aspect after it; nothing when the size has not
// changed.
void fitCanvas();

} // namespace webhost
