// The page's canvas and its WebGL 2 context: the start-up steps that make them, the canvas's
// size, which follows the page (a resize, a phone turned), and the context's loss and return.
//
// The drawing buffer follows the canvas's size in device pixels; the viewport and the
// projection's aspect follow through the kit, so the picture keeps its proportions in any shape
// of page (the desktop window programs instead keep the aspect of their first size). A lost
// context (a GPU reset, a driver update, a phone reclaiming memory) holds the frames and says
// so in the page; when the browser gives it back, the GL 1.1 layer makes its program, buffer
// and textures again and the frames go on.
#include "gl11/layer.h"
#include "host/host_kit.h"
#include "host/web/web_host.h"
#include "host/web/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

webhost::CaptureRequest webhost::capture;

namespace {
constexpr const char* canvasTarget = "#canvas";
// The capture tool's rate: frame n of a capture is shown at n / 60 s.
constexpr std::int64_t captureRate = 60;

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
std::string failureCause;

int drawingWidth = -1;
int drawingHeight = -1;

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    webhost::fitCanvas();
    return EM_FALSE;
}

// Returning true prevents the loss's default, which is what lets the browser give the context
// back at all.
EM_BOOL onContextLost(int, const void*, void*) {
    webhost::hold(webhost::contextLost, true);
    webContextLost(1);
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    if (!gl11::reopen()) {
        webShowFatal(fatalCaption, (std::string("The GL layer cannot run on the WebGL 2 context "
                                                "the browser gave back: ") +
                                    gl11::lastError())
                                       .c_str());
        return EM_TRUE;
    }
    webContextLost(0);
    webhost::hold(webhost::contextLost, false);
    // The restored context's drawing buffer is empty: a held picture is drawn again.
    webhost::repaintHeld();
    return EM_TRUE;
}
} // namespace

void webhost::fitCanvas() {
    int width = capture.width;
    int height = capture.height;
    if (!capture.on || capture.width == 0) {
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
    // Before initScene the projection is not set up yet; initScene takes this size itself.
    if (runningFlag) {
        setProjectionAspect(width, height);
        // A new size clears the drawing buffer: a held picture is drawn again.
        repaintHeld();
    }
}

bool platform::prepareWindowing() {
    double width = 0.0;
    double height = 0.0;
    if (emscripten_get_element_css_size(canvasTarget, &width, &height) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        failureCause = "The page has no canvas to draw on.";
        return false;
    }
    const double seconds = webCaptureSeconds();
    webhost::capture.on = seconds > 0.0;
    if (webhost::capture.on) {
        webhost::capture.width = webCaptureWidth();
        webhost::capture.height = webCaptureHeight();
        webhost::capture.frames = std::max<std::int64_t>(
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
    attributes.preserveDrawingBuffer = webhost::capture.on ? EM_TRUE : EM_FALSE;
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
        failureCause =
            std::string("The GL layer cannot run on this WebGL 2 context: ") + gl11::lastError();
        return false;
    }
    emscripten_set_webglcontextlost_callback(canvasTarget, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvasTarget, nullptr, EM_FALSE,
                                                 onContextRestored);
    return true;
}

void platform::showWindow() {
    webhost::fitCanvas();
    if (!webhost::capture.on || webhost::capture.width == 0) {
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    }
}

void platform::showFatalBox(const char* text, bool) {
    webShowFatal(fatalCaption, failureCause.empty() ? text : failureCause.c_str());
}
