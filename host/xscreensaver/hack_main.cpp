// The effect as a screensaver hack: a thin host over Xlib and GLX that draws into a window the
// screensaver daemon made (--root with XSCREENSAVER_WINDOW), a window given by id, the root
// window, or a window of its own. It takes the size from that window and follows it, and ends
// with exit code 0 on SIGTERM or when the window is destroyed.
//
// A window made by someone else has a visual chosen by them. When that visual has a GL
// configuration with a double buffer and a depth buffer, the context draws straight into the
// window; when it has none, a child window of the same size with a visual that has one is put
// inside it and followed along.
//
// Not here: the start-up order (host/startup.cpp), the frame step and clock
// (host/frame_step.cpp), the cap (host/frame_cap.cpp), the options (hack_options.cpp), the
// sound loop (host/sdl/sdl_sound.cpp, through host/sound_loop.h).
#include "host/data_folder.h"
#include "host/frame_cap.h"
#include "host/frame_step.h"
#include "host/heap_settings.h"
#include "host/host_logic.h"
#include "host/sound_loop.h"
#include "host/startup.h"
#include "host/viewport.h"
#include "host/xscreensaver/hack_options.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* programName = "kestrune-hack";
constexpr int ownWidth = 640;
constexpr int ownHeight = 480;

HackOptions options;
// Why a start-up step failed, for the one line on stderr.
std::string failureCause;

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

volatile std::sig_atomic_t stopRequested = 0;
// Set by the error handler when the window went away under a request.
bool windowGone = false;

void onStopSignal(int) {
    stopRequested = 1;
}

// A destroyed window makes every later request on it fail; that is the daemon ending the hack,
// not a fault. Other errors are dropped too: nothing the hack asks for is worth dying over.
int onXError(Display*, XErrorEvent* event) {
    if (event->error_code == BadWindow || event->error_code == BadDrawable) {
        windowGone = true;
    }
    return 0;
}

// The connection itself is gone (the server ended): nothing is left to draw on.
int onXIOError(Display*) {
    std::fflush(stderr);
    _exit(0);
}

std::int64_t nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string hexId(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The visual VISUAL_ID if it has what the effect draws with, else null.
XVisualInfo* suitableVisual(VisualID visualId) {
    XVisualInfo wanted{};
    wanted.visualid = visualId;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr) {
        return nullptr;
    }
    int useGl = 0;
    int rgba = 0;
    int doubleBuffer = 0;
    int depth = 0;
    if (glXGetConfig(display, info, GLX_USE_GL, &useGl) == 0 && useGl != 0 &&
        glXGetConfig(display, info, GLX_RGBA, &rgba) == 0 && rgba != 0 &&
        glXGetConfig(display, info, GLX_DOUBLEBUFFER, &doubleBuffer) == 0 && doubleBuffer != 0 &&
        glXGetConfig(display, info, GLX_DEPTH_SIZE, &depth) == 0 && depth >= 16) {
        return info;
    }
    XFree(info);
    return nullptr;
}

XVisualInfo* chooseVisual() {
    // clang-format off
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER,
                        GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                        GLX_DEPTH_SIZE, 16,
                        None};
    // clang-format on
    return glXChooseVisual(display, DefaultScreen(display), attributes);
}

// A window of VISUAL inside PARENT, at its origin.
Window makeWindow(Window parent, XVisualInfo* visual, int w, int h, long eventMask) {
    colormap = XCreateColormap(display, parent, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.border_pixel = 0;
    attributes.event_mask = eventMask;
    return XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                         0, visual->depth, InputOutput, visual->visual,
                         CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
}

bool createOwnWindow() {
    XVisualInfo* visual = chooseVisual();
    if (visual == nullptr) {
        failureCause = "the display has no OpenGL visual with a double buffer and a depth buffer";
        return false;
    }
    target =
        makeWindow(DefaultRootWindow(display), visual, ownWidth, ownHeight, StructureNotifyMask);
    ownWindow = true;
    drawable = target;
    width = ownWidth;
    height = ownHeight;
    XStoreName(display, target, windowTitle);
    deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, target, &deleteWindowAtom, 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, target, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    return context != nullptr;
}

bool adoptWindow(Window window) {
    XWindowAttributes attributes{};
    windowGone = false;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || windowGone) {
        failureCause = "there is no window " + hexId(window);
        return false;
    }
    target = window;
    width = attributes.width;
    height = attributes.height;
    // Only this client's own selection on the window changes; the daemon keeps its own.
    XSelectInput(display, target, StructureNotifyMask);
    XVisualInfo* visual = suitableVisual(XVisualIDFromVisual(attributes.visual));
    if (visual != nullptr) {
        drawable = target;
    } else {
        visual = chooseVisual();
        if (visual == nullptr) {
            failureCause =
                "the display has no OpenGL visual with a double buffer and a depth buffer";
            return false;
        }
        drawable = makeWindow(target, visual, width, height, NoEventMask);
        childWindow = true;
        XMapWindow(display, drawable);
    }
    context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (context == nullptr) {
        failureCause = "cannot create an OpenGL context for window " + hexId(window);
    }
    return context != nullptr;
}

// The window --root means: the daemon's, else the root.
bool rootTarget(Window* window) {
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given == nullptr || *given == '\0') {
        *window = DefaultRootWindow(display);
        return true;
    }
    unsigned long id = 0;
    if (!parseWindowId(given, &id)) {
        failureCause = std::string("XSCREENSAVER_WINDOW is not a window id: '") + given + "'";
        return false;
    }
    *window = id;
    return true;
}

void releaseWindow() {
    if (display == nullptr) {
        return;
    }
    if (context != nullptr) {
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
        context = nullptr;
    }
    if (!windowGone && (ownWindow || childWindow)) {
        XDestroyWindow(display, drawable);
    }
    if (colormap != None) {
        XFreeColormap(display, colormap);
    }
    XSync(display, False);
    XCloseDisplay(display);
    display = nullptr;
}

// Handles every event waiting. False when the hack is to end.
bool handleEvents() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window == target &&
                (event.xconfigure.width != width || event.xconfigure.height != height)) {
                width = event.xconfigure.width;
                height = event.xconfigure.height;
                if (childWindow) {
                    XResizeWindow(display, drawable, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
                }
                clientSizeChanged(width, height);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == target) {
                windowGone = true;
                return false;
            }
            break;
        case ClientMessage:
            if (ownWindow && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindowAtom) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return stopRequested == 0 && !windowGone;
}

// Counts frames and prints the rate once a second.
class RateReport {
  public:
    void frame(std::int64_t now) {
        if (start_ == 0) {
            start_ = now;
        }
        ++frames_;
        if (now - start_ >= 1000000000LL) {
            std::fprintf(stderr, "%s: %.1f fps\n", programName,
                         static_cast<double>(frames_) * 1e9 / static_cast<double>(now - start_));
            frames_ = 0;
            start_ = now;
        }
    }

  private:
    std::int64_t start_ = 0;
    long frames_ = 0;
};

// Chooses the data folder and enters it: the core opens its files by bare name. The installed
// folder relative to the program, then the source tree's data folder of the build that made
// it; when neither has them the current folder stays, and the core's fallbacks show.
void enterDataFolder() {
    static const char* const names[] = {"metal2.jpg", "envmap.jpg", "lens.jpg", soundFileName};
    const auto hasData = [](const fs::path& folder) {
        std::error_code ec;
        for (const char* name : names) {
            if (fs::is_regular_file(folder / name, ec)) {
                return true;
            }
        }
        return false;
    };
    std::error_code ec;
    const fs::path installed = folderBesideProgram(KESTRUNE_DATA_FROM_PROGRAM);
    if (!installed.empty() && hasData(installed)) {
        fs::current_path(installed, ec);
        return;
    }
    const fs::path built = folderBesideProgram(KESTRUNE_BUILD_DATA_FROM_PROGRAM);
    if (!built.empty() && hasData(built)) {
        fs::current_path(built, ec);
    }
}

} // namespace

bool platform::prepareWindowing() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        failureCause = "cannot open the display (is DISPLAY set?)";
        return false;
    }
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    int errorBase = 0;
    int eventBase = 0;
    if (glXQueryExtension(display, &errorBase, &eventBase) == 0) {
        failureCause = "the display has no OpenGL (GLX)";
        return false;
    }
    return true;
}

bool platform::createWindow() {
    bool made = false;
    switch (options.target) {
    case HackTarget::OwnWindow:
        made = createOwnWindow();
        break;
    case HackTarget::GivenWindow:
        made = adoptWindow(options.windowId);
        break;
    case HackTarget::Root: {
        Window window = None;
        made = rootTarget(&window) && adoptWindow(window);
        break;
    }
    }
    if (!made) {
        return false;
    }
    if (glXMakeCurrent(display, drawable, context) == 0) {
        failureCause = "cannot make the OpenGL context current";
        return false;
    }
    return true;
}

void platform::showWindow() {
    if (ownWindow) {
        XMapWindow(display, target);
    }
    XSync(display, False);
    clientSizeChanged(width, height);
}

void platform::startClock() {
    counterFrequency = 1000000000LL;
    counterBase = nowNanoseconds();
}

void platform::showFatalBox(const char* text, bool) {
    std::fprintf(stderr, "%s: %s\n", programName,
                 failureCause.empty() ? text : failureCause.c_str());
}

void platform::startCaptions() {}

int platform::runEventLoop() {
    FrameCap cap = FrameCap::everyCounts(options.delayMicroseconds * 1000);
    RateReport rate;
    const int connection = ConnectionNumber(display);
    while (handleEvents()) {
        if (paintFrame(nowNanoseconds())) {
            glXSwapBuffers(display, drawable);
        }
        const std::int64_t painted = nowNanoseconds();
        if (options.fps) {
            rate.frame(painted);
        }
        // The wait watches the connection, so a destroyed window or a new size is seen at once.
        const std::int64_t wakeAt = painted + cap.waitAfterFrame(painted);
        for (;;) {
            if (!handleEvents()) {
                return 0;
            }
            const std::int64_t left = wakeAt - nowNanoseconds();
            if (left <= 0) {
                break;
            }
            pollfd wake{connection, POLLIN, 0};
            const timespec timeout{static_cast<time_t>(left / 1000000000LL),
                                   static_cast<long>(left % 1000000000LL)};
            ppoll(&wake, 1, &timeout, nullptr);
        }
    }
    return 0;
}

// No caption: the daemon's window has none to show, and the hack's own window keeps its name.
void setWindowCaption(const char*) {}

int main(int argc, char** argv) {
    applyHeapSettings();
    std::string error;
    if (!parseHackOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? hackUsage() : "kestrune-hack " KESTRUNE_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    allowSoundLoop(options.sound);
    silenceAudioLibrary();
    enterDataFolder();
    const int exitCode = runHost();
    releaseWindow();
    closeSoundLoop();
    return exitCode;
}
