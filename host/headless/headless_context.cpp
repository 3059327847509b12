#include "host/headless/headless_context.h"

#include "core/opengl.h"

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

bool initializeDisplay(EGLDisplay display) {
    const std::lock_guard<std::mutex> lock(displayUsersLock);
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) == EGL_FALSE) {
        return false;
    }
    ++displayUsers;
    return true;
}

void releaseDisplay(EGLDisplay display) {
    const std::lock_guard<std::mutex> lock(displayUsersLock);
    if (--displayUsers == 0) {
        eglTerminate(display);
    }
}
} // namespace

HeadlessContext::~HeadlessContext() {
    close();
}

bool HeadlessContext::open(int width, int height) {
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
    display = eglDisplay;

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
                                       EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig eglConfig = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig(eglDisplay, configAttributes, &eglConfig, 1, &configCount) == EGL_FALSE ||
        configCount < 1) {
        lastError = "no EGL config with RGB, a depth buffer and desktop OpenGL";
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

    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        lastError = "EGL has no desktop OpenGL";
        close();
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext eglContext =
        eglCreateContext(eglDisplay, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (eglContext == EGL_NO_CONTEXT) {
        lastError = "cannot create a compatibility-profile OpenGL context";
        close();
        return false;
    }
    context = eglContext;
    surfaceWidth = width;
    surfaceHeight = height;
    makeCurrent();
    return true;
}

void HeadlessContext::close() {
    if (display == nullptr) {
        return;
    }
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
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    for (int y = 0; y < surfaceHeight; ++y) {
        std::memcpy(&topDown[static_cast<std::size_t>(y) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(surfaceHeight - 1 - y) * rowBytes],
                    rowBytes);
    }
    return topDown;
}

std::string HeadlessContext::renderer() const {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text != nullptr ? text : "";
}
