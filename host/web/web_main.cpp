// The effect in a web page: a thin host over Emscripten's HTML5 and WebGL 2 interfaces that gives
// the shared start-up order (host/host_kit.h) its browser steps. The canvas fills the window; its
// drawing buffer follows the canvas's size in device pixels, and the viewport follows through
// clientSizeChanged, while the projection keeps the aspect ratio it had at start-up, as on the
// desktop. Frames are painted on the browser's animation frames, on the shared frame clock read
// from performance.now(), and the GL 1.1 layer (gl11/) draws what each frame collected.
//
// With ?capture=SECONDS (web_page.js reads it) the canvas has a fixed size, the frames are
// stepped 1/60 s apart instead of read from the clock, and the frame at that time is held still.
//
// Not here: the start-up order (host/startup.cpp), the frame step (host/frame_step.cpp), the
// toggles (host/host_logic.cpp), the sound (web_sound.cpp, and web_page.js for Web Audio), the
// data files (web_page.js fetches them before main runs).
#include "gl11/layer.h"
#include "host/host_kit.h"
#include "host/web/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
constexpr const char* canvasTarget = "#canvas";

// The frame clock counts microseconds of performance.now(); a capture counts frames.
constexpr std::int64_t microsecondsPerSecond = 1000000;
constexpr std::int64_t captureRate = 60;
// A capture renders as many frames as fit in this time per animation frame, so that the page
// stays responsive and the browser does not take it for hung.
constexpr double captureSliceMs = 40.0;

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
std::string failureCause;
bool captionsOn = false;

bool capturing = false;
int captureWidth = 0;
int captureHeight = 0;
std::int64_t captureFrames = 0;
std::int64_t capturedFrames = 0;

int drawingWidth = -1;
int drawingHeight = -1;

// The drawing buffer at the canvas's size in device pixels (or the capture's size), and the
// viewport after it; nothing when the size has not changed.
void fitCanvas() {
    int width = captureWidth;
    int height = captureHeight;
    if (!capturing) {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        emscripten_get_element_css_size(canvasTarget, &cssWidth, &cssHeight);
        const double ratio = emscripten_get_device_pixel_ratio();
        width = static_cast<int>(std::lround(cssWidth * ratio));
        height = static_cast<int>(std::lround(cssHeight * ratio));
    }
    if (width == drawingWidth && height == drawingHeight) {
        return;
    }
    drawingWidth = width;
    drawingHeight = height;
    emscripten_set_canvas_element_size(canvasTarget, width, height);
    clientSizeChanged(width, height);
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    fitCanvas();
    return EM_FALSE;
}

// Keys by their layout's meaning, as on the desktop: case does not matter and auto-repeats count
// as presses. With Ctrl, Alt or Meta held a key is left to the browser's own shortcuts.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (event->ctrlKey || event->altKey || event->metaKey) {
        return EM_FALSE;
    }
    if (std::strcmp(event->key, "s") == 0 || std::strcmp(event->key, "S") == 0) {
        toggleSound();
        return EM_TRUE;
    }
    if (std::strcmp(event->key, "t") == 0 || std::strcmp(event->key, "T") == 0) {
        setTextureFlag();
        return EM_TRUE;
    }
    return EM_FALSE;
}

std::int64_t clockCounter() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

// Frame n of a capture is shown at n / 60 s, as the capture tool steps it.
void paintCaptureSlice() {
    const double sliceStart = emscripten_get_now();
    while (capturedFrames < captureFrames) {
        ++capturedFrames;
        if (paintFrame(capturedFrames)) {
            gl11::flush();
        }
        if (emscripten_get_now() - sliceStart > captureSliceMs) {
            break;
        }
    }
    if (capturedFrames == captureFrames) {
        // The last frame stays on the canvas: the drawing buffer is preserved and nothing
        // draws again.
        emscripten_cancel_main_loop();
        webCaptureDone();
    }
}

void paintAnimationFrame() {
    if (capturing) {
        paintCaptureSlice();
        return;
    }
    if (paintFrame(clockCounter())) {
        gl11::flush();
    }
}
} // namespace

bool platform::prepareWindowing() {
    double width = 0.0;
    double height = 0.0;
    if (emscripten_get_element_css_size(canvasTarget, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) {
        failureCause = "The page has no canvas to draw on.";
        return false;
    }
    const double seconds = webCaptureSeconds();
    capturing = seconds > 0.0;
    if (capturing) {
        captureWidth = webCaptureWidth();
        captureHeight = webCaptureHeight();
        captureFrames = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(captureRate))));
    }
    return true;
}

bool platform::createWindow() {
    // RGB with a depth buffer, no alpha, stencil or multisampling: the desktop's pixel format.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // A held capture frame must survive the browser's compositing to be read back.
    attributes.preserveDrawingBuffer = capturing ? EM_TRUE : EM_FALSE;
    context = emscripten_webgl_create_context(canvasTarget, &attributes);
    if (context <= 0) {
        failureCause = "This browser cannot give the page a WebGL 2 context.";
        return false;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        failureCause = "The page's WebGL 2 context cannot be made current.";
        return false;
    }
    if (!gl11::open()) {
        failureCause = std::string("The GL layer cannot run on this WebGL 2 context: ") +
                       gl11::lastError();
        return false;
    }
    return true;
}

void platform::showWindow() {
    fitCanvas();
    if (!capturing) {
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    }
}

FrameClock platform::startClock() {
    FrameClock clock;
    if (capturing) {
        clock.counterFrequency = captureRate;
        clock.counterBase = 0;
        return clock;
    }
    clock.counterFrequency = microsecondsPerSecond;
    clock.counterBase = clockCounter();
    return clock;
}

void platform::showFatalBox(const char* text, bool) {
    webShowFatal(fatalCaption, failureCause.empty() ? text : failureCause.c_str());
}

void platform::startCaptions() {
    captionsOn = true;
}

int platform::runEventLoop() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    // On the browser's animation frames (a rate of 0). The loop never returns: main's stack is
    // unwound here and the page keeps running the frames.
    emscripten_set_main_loop(paintAnimationFrame, 0, EM_TRUE);
    return 0;
}

void platform::setWindowCaption(const char* text) {
    if (captionsOn) {
        webSetCaption(text);
    }
}

// The page's console stays free of the host's trace.
void platform::writeDebugTrace(const char*) {}

int main() {
    return runHost();
}
