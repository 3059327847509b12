/*
 * Builds an EGL display, config, pbuffer and context in that order and reads finished frames back
 * as RGB. Each handle is stored in the object as soon as it exists, so a failing step in open can
 * call close, which undoes just what was made. The display is shared by the process and counted
 * under a lock; the context and surface belong to one object. Read-back acts on whichever context
 * is current on the thread, so with several objects makeCurrent has to come before readPixels or
 * renderer.
 */
#include "host/headless/headless_context.h"

// A gles build's context is OpenGL ES 3, and the core's GL 1.1 runs through the layer on it.
#ifdef KESTRUNE_GL_LAYER
#include "gl11/layer.h"

#include <GLES3/gl3.h>
#else
#include "core/opengl.h"
#endif

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

namespace {
// eglGetPlatformDisplayEXT gives every context in the process the same display, and
// eglTerminate takes it from all of them at once. So the display is terminated only when the
// last context on it closes: until then the others keep drawing, and afterwards the driver's
// state is given back (a test or tool that closes everything leaves nothing of Mesa's held).
// The lock keeps one thread's last close from terminating under another's open.
std::mutex displayUsersLock;
int displayUsers = 0;

#ifdef KESTRUNE_GL_LAYER
constexpr EGLint renderableType = EGL_OPENGL_ES3_BIT;
constexpr EGLenum contextApi = EGL_OPENGL_ES_API;
const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                    EGL_NONE};
const char* const apiName = "OpenGL ES 3";
#else
constexpr EGLint renderableType = EGL_OPENGL_BIT;
constexpr EGLenum contextApi = EGL_OPENGL_API;
const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
const char* const apiName = "desktop OpenGL";
#endif

bool initializeDisplay(EGLDisplay display) {
    const std::lock_guard<std::mutex> lock(displayUsersLock);
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) == EGL_FALSE) {
        return false;
    }
    // Counted only after success, so an open that fails here, leaving display null, owes no
    // release.
    ++displayUsers;
    return true;
}

void releaseDisplay(EGLDisplay display) {
    const std::lock_guard<std::mutex> lock(displayUsersLock);
    // Two open contexts make the count 2: the first close leaves 1 and the display alive, the
    // second reaches 0 and terminates it.
    if (--displayUsers == 0) {
        eglTerminate(display);
    }
}
} // namespace

HeadlessContext::~HeadlessContext() {
    close();
}

bool HeadlessContext::open(int width, int height) {
    // Reopening first gives up the old handles, which would otherwise be overwritten and leaked.
    close();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        lastError = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay eglDisplay =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY || !initializeDisplay(eglDisplay)) {
        lastError = "cannot initialise EGL's surfaceless platform (is Mesa's EGL installed?)";
        return false;
    }
    // From here on close has a display to release; at the earlier returns it is still null and no
    // count was taken.
    display = eglDisplay;

    // The sizes are minimums, not exact values. The pbuffer bit has to be asked for, as EGL's
    // default is a window-capable config.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_RENDERABLE_TYPE,
                                       renderableType,
                                       EGL_NONE};
    EGLConfig eglConfig = nullptr;
    EGLint configCount = 0;
    // A call that succeeds can still match nothing, hence the test of the count.
    if (eglChooseConfig(eglDisplay, configAttributes, &eglConfig, 1, &configCount) == EGL_FALSE ||
        configCount < 1) {
        lastError = std::string("no EGL config with RGB, a depth buffer and ") + apiName;
        close();
        return false;
    }
    config = eglConfig;

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface eglSurface = eglCreatePbufferSurface(eglDisplay, eglConfig, surfaceAttributes);
    if (eglSurface == EGL_NO_SURFACE) {
        lastError = "cannot create a pbuffer surface";
        close();
        return false;
    }
    surface = eglSurface;

    // eglCreateContext makes a context for the API bound on this thread, which is OpenGL ES until
    // another is bound.
    if (eglBindAPI(contextApi) == EGL_FALSE) {
        lastError = std::string("EGL has no ") + apiName;
        close();
        return false;
    }
    EGLContext eglContext =
        eglCreateContext(eglDisplay, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (eglContext == EGL_NO_CONTEXT) {
        lastError = std::string("cannot create an ") + apiName + " context" +
                    (contextApi == EGL_OPENGL_API ? " (compatibility profile)" : "");
        close();
        return false;
    }
    context = eglContext;
    surfaceWidth = width;
    surfaceHeight = height;
    makeCurrent();
#ifdef KESTRUNE_GL_LAYER
    if (!gl11::open()) {
        lastError = gl11::lastError();
        close();
        return false;
    }
    // Set only after success, so that close does not shut a layer that never opened.
    layerOpen = true;
#endif
    return true;
}

void HeadlessContext::close() {
    // The display stands for the whole object: null means nothing is held, so a second close, or
    // the destructor after one, does nothing.
    if (display == nullptr) {
        return;
    }
#ifdef KESTRUNE_GL_LAYER
    if (layerOpen) {
        // Another context may be current by now; the layer has to be closed on its own.
        makeCurrent();
        gl11::close();
        layerOpen = false;
    }
#endif
    // EGL puts off destroying a context or surface that is still current, so this thread lets go
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr) {
        eglDestroyContext(display, context);
    }
    if (surface != nullptr) {
        eglDestroySurface(display, surface);
    }
    releaseDisplay(display);
    display = config = surface = context = nullptr;
    surfaceWidth = surfaceHeight = 0;
}

void HeadlessContext::makeCurrent() {
    if (context != nullptr) {
        eglMakeCurrent(display, surface, surface, context);
    }
}

void HeadlessContext::releaseCurrent() {
    if (display != nullptr) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

std::vector<unsigned char> HeadlessContext::readPixels() const {
    const auto rowBytes = static_cast<std::size_t>(surfaceWidth) * 3;
    std::vector<unsigned char> bottomUp(rowBytes * static_cast<std::size_t>(surfaceHeight));
#ifdef KESTRUNE_GL_LAYER
    // The frame's last draws are still in the layer; GLES reads back RGBA, not RGB.
    gl11::flush();
    glFinish();
    std::vector<unsigned char> rgba(bottomUp.size() / 3 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Drops alpha: pixel 2 moves from bytes 8 to 10 to bytes 6 to 8.
    for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i) {
        bottomUp[i * 3] = rgba[i * 4];
        bottomUp[i * 3 + 1] = rgba[i * 4 + 1];
        bottomUp[i * 3 + 2] = rgba[i * 4 + 2];
    }
#else
    glFinish();
    // Rows are packed without padding: at width 3 a row is 9 bytes, while the default alignment of
    // 4 would space rows 12 bytes apart and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
#endif
    std::vector<unsigned char> topDown(bottomUp.size());
    // GL's first row is the bottom one: at height 4, output row 0 comes from row 3 and row 3 from
    // row 0.
    for (int y = 0; y < surfaceHeight; ++y) {
        std::memcpy(&topDown[static_cast<std::size_t>(y) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(surfaceHeight - 1 - y) * rowBytes],
                    rowBytes);
    }
    return topDown;
}

std::string HeadlessContext::renderer() const {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, from which a std::string must not be built.
    return text != nullptr ? text : "";
}
