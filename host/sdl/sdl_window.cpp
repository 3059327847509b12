// The SDL2 window, its OpenGL context and the fatal box, and the start-up steps that make and
// show them. The window is created hidden so that showing it is a step of its own in the shared
// start-up order (host/host_kit.h).
//
// Not here: the event loop, the keys and the frame clock (sdl_main.cpp), the caption and the
// trace (sdl_services.cpp), the sound (host/sound/).
#include "host/sdl/sdl_window.h"

#include "host/host_kit.h"
#include "host/sdl/window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {
SDL_Window* window = nullptr;
SDL_GLContext renderContext = nullptr;
WindowRequest request;
std::string failureCause;
bool verbose = false;

// On Wayland: the connection and libwayland's wl_display_get_error, found at window creation.
// SDL links libwayland-client itself, so the program takes the function from the copy SDL
// loaded instead of linking it a second time.
using DisplayErrorFunction = int (*)(struct wl_display*);
struct wl_display* waylandDisplay = nullptr;
DisplayErrorFunction waylandDisplayError = nullptr;
// The last pixel size traced, which differed from the window's.
int tracedWidth = 0;
int tracedHeight = 0;

constexpr int outerWidth = 640;
constexpr int outerHeight = 480;
// How long showing waits for a window manager to report the frame it put around the window.
constexpr Uint32 borderWaitMs = 250;
constexpr const char* noDisplay = "cannot open a window: no display (is DISPLAY set?)";

// The frame a window manager has put around the window, if it has said so yet.
bool readBorders(int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
}

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

bool fail(const std::string& cause) {
    failureCause = cause;
    return false;
}

// libdecor reports a missing decoration plugin with fprintf on stderr while SDL starts its
// Wayland driver, with no hook to take the notice; without --verbose that stretch of stderr goes
// to /dev/null. Nothing else writes then: no thread of the program runs yet.
class QuietStderr {
  public:
    QuietStderr() {
        if (verbose) {
            return;
        }
        const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nothing < 0) {
            return;
        }
        std::fflush(stderr);
        saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved >= 0) {
            dup2(nothing, STDERR_FILENO);
        }
        close(nothing);
    }
    ~QuietStderr() {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved = -1;
};

// The project's icon for task bars and window switchers (_NET_WM_ICON on X11). Wayland's
// desktops take the icon of the desktop entry instead, and SDL 2 ignores it there.
void setWindowIcon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(windowIconPixels), windowIconSide, windowIconSide, 32,
        windowIconSide * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// Keeps the Wayland connection of the window, if it is on Wayland, for displayLost.
void watchWaylandDisplay() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
        return;
    }
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return;
    }
    waylandDisplayError =
        reinterpret_cast<DisplayErrorFunction>(dlsym(library, "wl_display_get_error"));
    waylandDisplay = info.info.wl.display;
    dlclose(library); // SDL's own reference keeps it loaded
}

// While the fatal box is up, SIGINT and SIGTERM end the program with code 1 (a start-up
// failure): without this, SDL's own handlers turn them into quit events nobody reads. On X11,
// SDL shows the box from a forked child and waits for it; the child goes when the parent does.
pid_t boxParent = 0;
void endOnSignal(int) {
    _exit(1);
}
void leaveWithParent() {
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (getppid() != boxParent) {
        _exit(1); // the parent ended before the line above
    }
}
void endBoxOnSignals() {
    struct sigaction action = {};
    action.sa_handler = endOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    boxParent = getpid();
    pthread_atfork(nullptr, nullptr, leaveWithParent);
}

// The client area in pixels: the window's size times the output's scale where SDL reports one
// (Wayland), else the window's size.
void clientPixelSize(int& width, int& height) {
    SDL_GL_GetDrawableSize(window, &width, &height);
}

// Hands a client size in pixels to clientSizeChanged, and traces it where it is not the
// window's own size.
void passPixelSize(int width, int height) {
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_GetWindowSize(window, &logicalWidth, &logicalHeight);
    // At a scale the viewport is not the window's size: say so, once for each new pair.
    if ((width != logicalWidth || height != logicalHeight) &&
        (width != tracedWidth || height != tracedHeight)) {
        debugTrace("Drawable size: %dx%d pixels for a %dx%d window\n", width, height, logicalWidth,
                   logicalHeight);
        tracedWidth = width;
        tracedHeight = height;
    }
    clientSizeChanged(width, height);
}

// A modal error box captioned fatalCaption, owned by the window when asked, and one line on
// stderr (the box cannot show without a display). The box shows the failure's cause where one
// is known, else the text. SIGINT and SIGTERM end the program with exit code 1 while it is up.
void showEffectFatalBox(const char* text, bool ownedByWindow) {
    const char* message = failureCause.empty() ? text : failureCause.c_str();
    std::fprintf(stderr, "kestrune: %s\n", message);
    endBoxOnSignals();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, fatalCaption, message,
                             ownedByWindow ? window : nullptr);
}

} // namespace

bool initVideo() {
    // With nothing to show on, SDL would try Wayland (which complains about XDG_RUNTIME_DIR)
    // and then settle on a driver that draws nowhere. A driver named on purpose is let through.
    if (!named("SDL_VIDEODRIVER") && !named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        return fail(noDisplay);
    }
    bool started = false;
    {
        QuietStderr quiet;
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string(noDisplay) + " (SDL's " + driver + " video driver shows nothing)");
    }
    return true;
}

bool createEffectWindow(const char* caption) {
    // RGBA, double-buffered, 16-bit depth; no alpha, stencil or accumulation planes.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    // The scene is OpenGL 1.1 immediate mode, which a core profile does not have.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    const bool sized = request.clientWidth > 0 && request.clientHeight > 0;
    // High-DPI aware: on a scaled output (Wayland at scale 2, say) the drawable has the output's
    // pixels rather than the window's logical size, which the compositor would stretch soft.
    Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (request.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              sized ? request.clientWidth : outerWidth,
                              sized ? request.clientHeight : outerHeight, flags);
    if (window == nullptr) {
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    }
    setWindowIcon();
    renderContext = SDL_GL_CreateContext(window);
    if (renderContext == nullptr) {
        return fail(std::string("cannot create an OpenGL context: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(window, renderContext);
    watchWaylandDisplay();
    // By default frames as fast as they come: the effect measures its own rate. Adaptive sync
    // tears only when a frame is late instead of halving the rate; not every driver has it.
    int interval = 0;
    if (request.vsync) {
        interval = SDL_GL_SetSwapInterval(-1) == 0 ? -1 : 1;
    }
    if (interval != -1) {
        SDL_GL_SetSwapInterval(interval);
    }

    const Uint32 format = SDL_GetWindowPixelFormat(window);
    debugTrace("PixelFormat Selected: %d\nBPP: %d\n", static_cast<int>(format),
               static_cast<int>(SDL_BITSPERPIXEL(format)));
    if (request.vsync) {
        debugTrace("Swap interval: %d\n", SDL_GL_GetSwapInterval());
    }
    return true;
}

void showEffectWindow(int& width, int& height) {
    SDL_ShowWindow(window);
    if (!request.fullscreen && request.clientWidth == 0) {
        // A window manager frames the window only after it is shown, and reports the frame a
        // little later; without one (or on a platform that never tells) the 640 x 480 is the
        // client area.
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        const Uint32 start = SDL_GetTicks();
        bool framed = readBorders(top, left, bottom, right);
        while (!framed && SDL_GetTicks() - start < borderWaitMs) {
            SDL_PumpEvents();
            SDL_Delay(5);
            framed = readBorders(top, left, bottom, right);
        }
        if (framed && left + right < outerWidth && top + bottom < outerHeight) {
            SDL_SetWindowSize(window, outerWidth - left - right, outerHeight - top - bottom);
        }
    }
    clientPixelSize(width, height);
}

void passClientSize() {
    int width = 0;
    int height = 0;
    clientPixelSize(width, height);
    passPixelSize(width, height);
}

void toggleFullscreen() {
    SDL_SetWindowFullscreen(window, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool isFullscreen() {
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool displayLost(std::string* cause) {
    if (waylandDisplay == nullptr || waylandDisplayError == nullptr) {
        return false;
    }
    const int error = waylandDisplayError(waylandDisplay);
    if (error == 0) {
        return false;
    }
    *cause =
        std::string("lost the connection to the Wayland compositor (") + std::strerror(error) + ")";
    return true;
}

SDL_Window* effectWindow() {
    return window;
}

void deleteEffectContext() {
    if (renderContext == nullptr) {
        return;
    }
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(renderContext);
    renderContext = nullptr;
}

void setVerboseOutput(bool on) {
    verbose = on;
}

bool verboseOutput() {
    return verbose;
}

void setWindowRequest(const WindowRequest& asked) {
    request = asked;
}

bool platform::prepareWindowing() {
    return initVideo();
}

bool platform::createWindow() {
    return createEffectWindow(windowTitle);
}

void platform::showWindow() {
    int width = 0;
    int height = 0;
    showEffectWindow(width, height);
    passPixelSize(width, height);
}

void platform::showFatalBox(const char* text, bool ownedByWindow) {
    showEffectFatalBox(text, ownedByWindow);
}
