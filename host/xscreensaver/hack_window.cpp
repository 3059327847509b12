// The hack's windows, visuals, X errors and GLX context.
//
// A window made by someone else has a visual chosen by them. When that visual has a GL
// configuration with a double buffer and a depth buffer, the context draws straight into the
// window; when it has none, a child window of the same size with a visual that has one is put
// inside it and followed along.
#include "host/xscreensaver/hack_window.h"

#include "host/host_kit.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
constexpr int ownWidth = 640;
constexpr int ownHeight = 480;
constexpr const char* noVisualCause =
    "the display has no OpenGL visual with a double buffer and a depth buffer";

HackWindow state;
HackTarget requestedTarget = HackTarget::OwnWindow;
unsigned long requestedId = 0;
std::string programName = "kestrune";

// A destroyed window makes every later request on it fail; that is the daemon ending the hack,
// not a fault. Other errors are let pass too, since nothing the hack asks for is worth dying
// over, but each is traced (KESTRUNE_HACK_VERBOSE) so that a failing request can be found.
int onXError(Display* display, XErrorEvent* event) {
    if (event->error_code == BadWindow || event->error_code == BadDrawable) {
        state.gone = true;
    }
    // The error's text comes from Xlib's own tables: no request goes to the server from here.
    char text[128] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    debugTrace("X error: %s (request %d.%d, resource 0x%lx)\n", text,
               static_cast<int>(event->request_code), static_cast<int>(event->minor_code),
               event->resourceid);
    return 0;
}

// The connection itself is gone (the server ended): nothing is left to draw on.
int onXIOError(Display*) {
    std::fflush(stderr);
    _exit(0);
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
    XVisualInfo* info = XGetVisualInfo(state.display, VisualIDMask, &wanted, &count);
    if (info == nullptr) {
        return nullptr;
    }
    int useGl = 0;
    int rgba = 0;
    int doubleBuffer = 0;
    int depth = 0;
    Display* display = state.display;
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
    return glXChooseVisual(state.display, DefaultScreen(state.display), attributes);
}

// A window of VISUAL inside PARENT, at its origin.
Window makeWindow(Window parent, XVisualInfo* visual, int w, int h, long eventMask) {
    Display* display = state.display;
    state.colormap = XCreateColormap(display, parent, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = state.colormap;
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
        state.failureCause = noVisualCause;
        return false;
    }
    Display* display = state.display;
    state.target =
        makeWindow(DefaultRootWindow(display), visual, ownWidth, ownHeight, StructureNotifyMask);
    state.ownWindow = true;
    state.drawable = state.target;
    state.width = ownWidth;
    state.height = ownHeight;
    XStoreName(display, state.target, windowTitle);
    state.deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, state.target, &state.deleteWindowAtom, 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, state.target, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    state.context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    return state.context != nullptr;
}

bool adoptWindow(Window window) {
    Display* display = state.display;
    XWindowAttributes attributes{};
    state.gone = false;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || state.gone) {
        state.failureCause = "there is no window " + hexId(window);
        return false;
    }
    state.target = window;
    state.width = attributes.width;
    state.height = attributes.height;
    // Only this client's own selection on the window changes; the daemon keeps its own.
    XSelectInput(display, state.target, StructureNotifyMask);
    XVisualInfo* visual = suitableVisual(XVisualIDFromVisual(attributes.visual));
    if (visual != nullptr) {
        state.drawable = state.target;
    } else {
        visual = chooseVisual();
        if (visual == nullptr) {
            state.failureCause = noVisualCause;
            return false;
        }
        state.drawable = makeWindow(state.target, visual, state.width, state.height, NoEventMask);
        state.childWindow = true;
        XMapWindow(display, state.drawable);
    }
    state.context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (state.context == nullptr) {
        state.failureCause = "cannot create an OpenGL context for window " + hexId(window);
    }
    return state.context != nullptr;
}

// The window --root means: the daemon's, else the root.
bool rootTarget(Window* window) {
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given == nullptr || *given == '\0') {
        *window = DefaultRootWindow(state.display);
        return true;
    }
    unsigned long id = 0;
    if (!parseWindowId(given, &id)) {
        state.failureCause = std::string("XSCREENSAVER_WINDOW is not a window id: '") + given + "'";
        return false;
    }
    *window = id;
    return true;
}

// Handles every event waiting. False when the hack is to end.
bool handleEvents() {
    Display* display = state.display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window == state.target &&
                (event.xconfigure.width != state.width ||
                 event.xconfigure.height != state.height)) {
                state.width = event.xconfigure.width;
                state.height = event.xconfigure.height;
                if (state.childWindow) {
                    XResizeWindow(display, state.drawable, static_cast<unsigned>(state.width),
                                  static_cast<unsigned>(state.height));
                }
                clientSizeChanged(state.width, state.height);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == state.target) {
                state.gone = true;
                return false;
            }
            break;
        case ClientMessage:
            if (state.ownWindow &&
                static_cast<Atom>(event.xclient.data.l[0]) == state.deleteWindowAtom) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return !state.gone;
}

} // namespace

const HackWindow& hackWindow() {
    return state;
}

void requestHackWindow(HackTarget target, unsigned long windowId, const std::string& name) {
    requestedTarget = target;
    requestedId = windowId;
    programName = name;
}

std::int64_t hackNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

HackWake waitForEventsOrFrame(std::int64_t wakeAt) {
    const int connection = ConnectionNumber(state.display);
    for (;;) {
        // The wait watches the connection, so a destroyed window or a new size is seen at once.
        if (!handleEvents()) {
            return HackWake::End;
        }
        const std::int64_t left = wakeAt - hackNanoseconds();
        if (left <= 0) {
            return HackWake::Frame;
        }
        pollfd wake{connection, POLLIN, 0};
        const timespec timeout{static_cast<time_t>(left / 1000000000LL),
                               static_cast<long>(left % 1000000000LL)};
        if (ppoll(&wake, 1, &timeout, nullptr) < 0) {
            return HackWake::Interrupt;
        }
    }
}

void swapHackWindow() {
    glXSwapBuffers(state.display, state.drawable);
}

void releaseHackWindow() {
    if (state.display != nullptr) {
        Display* display = state.display;
        if (state.context != nullptr) {
            glXMakeCurrent(display, None, nullptr);
            glXDestroyContext(display, state.context);
        }
        if (!state.gone && (state.ownWindow || state.childWindow)) {
            XDestroyWindow(display, state.drawable);
        }
        if (state.colormap != None) {
            XFreeColormap(display, state.colormap);
        }
        XSync(display, False);
        XCloseDisplay(display);
    }
    state = HackWindow{};
}

bool platform::prepareWindowing() {
    state.display = XOpenDisplay(nullptr);
    if (state.display == nullptr) {
        state.failureCause = "cannot open the display (is DISPLAY set?)";
        return false;
    }
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    int errorBase = 0;
    int eventBase = 0;
    if (glXQueryExtension(state.display, &errorBase, &eventBase) == 0) {
        state.failureCause = "the display has no OpenGL (GLX)";
        return false;
    }
    return true;
}

bool platform::createWindow() {
    bool made = false;
    switch (requestedTarget) {
    case HackTarget::OwnWindow:
        made = createOwnWindow();
        break;
    case HackTarget::GivenWindow:
        made = adoptWindow(requestedId);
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
    if (glXMakeCurrent(state.display, state.drawable, state.context) == 0) {
        state.failureCause = "cannot make the OpenGL context current";
        return false;
    }
    return true;
}

void platform::showWindow() {
    if (state.ownWindow) {
        XMapWindow(state.display, state.target);
    }
    XSync(state.display, False);
    clientSizeChanged(state.width, state.height);
}

// No box: the daemon keeps a hack's stderr in its log, and that is where a failure belongs.
void platform::showFatalBox(const char* text, bool) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(),
                 state.failureCause.empty() ? text : state.failureCause.c_str());
}
