// A small X11 helper for the end-to-end tests, doing what a window manager or a user would and
// what the stock tools cannot without one:
//
//   x11_probe run LOG -- PROGRAM [ARGS...]
//       Starts PROGRAM and writes to LOG, one line each, as they happen: "pid N", then for the
//       program's own top-level window "window 0xID" when it is first mapped, "title TEXT" for
//       its caption then and at every change, "size W H" for each new size, "mapped",
//       "unmapped", "destroyed", and last "exit N" (or "signal N"). Exits when PROGRAM does.
//       Watching from before the start is what lets a test see the very first caption.
//   x11_probe close WINDOW
//       Asks WINDOW to close the way a window manager's close button does: a WM_DELETE_WINDOW
//       client message. It does not destroy or kill anything.
//   x11_probe host WIDTHxHEIGHT[+X+Y] [single]
//       Plays the screensaver daemon's part: makes and maps a top-level window of that size (at
//       the origin, or at X, Y), prints "window 0xID", then reads commands from stdin, one a
//       line, and answers each once the server has done it: "size W H" resizes the window
//       ("size W H"), "destroy" destroys it ("destroyed"). Exits at the end of stdin. With "single"
//       the window's visual is a single-buffered GL one, which a program that draws double-buffered
//       cannot use as it is.
//
// It does not find windows by name, send keys or take pictures: xdotool and ImageMagick do.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go while we watch them; a stale id is not a fault here
}

long windowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

void logTitle(std::FILE* log, Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        std::fprintf(log, "title %s\n", name);
        XFree(name);
    }
}

int run(const char* logPath, char** command) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 2;
    }
    std::FILE* log = std::fopen(logPath, "w");
    if (log == nullptr) {
        std::perror(logPath);
        return 2;
    }
    std::setvbuf(log, nullptr, _IOLBF, 0);
    XSetErrorHandler(ignoreErrors);
    const int connection = ConnectionNumber(display);
    fcntl(connection, F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const pid_t child = fork();
    if (child < 0) {
        // Going on would log "pid -1" and then, since waitpid(-1) takes any child or none, a
        // made-up "exit 0": a program that never started must not read as one that ran.
        std::fprintf(stderr, "x11_probe: cannot start %s: fork failed: %s\n", command[0],
                     std::strerror(errno));
        std::fclose(log);
        XCloseDisplay(display);
        return 2;
    }
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    std::fprintf(log, "pid %ld\n", static_cast<long>(child));

    std::set<Window> watched;
    Window target = None;
    // The map that made the window our target, by request serial: its other copy is no news.
    unsigned long targetFoundAt = 0;
    int lastWidth = -1;
    int lastHeight = -1;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case CreateNotify:
                // Watched from birth, so no caption change can slip past.
                if (event.xcreatewindow.parent == DefaultRootWindow(display)) {
                    const Window created = event.xcreatewindow.window;
                    watched.insert(created);
                    XSelectInput(display, created, PropertyChangeMask | StructureNotifyMask);
                    // On a busy machine the program may have shown the window before this probe
                    // got here: then no map of it is coming to us, so look now.
                    const unsigned long askedAt = NextRequest(display);
                    XWindowAttributes attributes;
                    if (target == None && XGetWindowAttributes(display, created, &attributes) &&
                        attributes.map_state != IsUnmapped &&
                        windowPid(display, created) == child) {
                        target = created;
                        targetFoundAt = askedAt;
                        std::fprintf(log, "window 0x%lx\n", target);
                        logTitle(log, display, target);
                    }
                }
                break;
            case MapNotify: {
                // Both copies count for finding the window (the root's comes even when the
                // window's own selection was too late); later maps only from the window's own.
                const Window mapped = event.xmap.window;
                if (target == None && watched.count(mapped) != 0 &&
                    windowPid(display, mapped) == child) {
                    target = mapped;
                    targetFoundAt = event.xmap.serial + 1;
                    std::fprintf(log, "window 0x%lx\n", target);
                    logTitle(log, display, target);
                } else if (mapped == target && event.xmap.event == mapped &&
                           event.xmap.serial >= targetFoundAt) {
                    std::fprintf(log, "mapped\n");
                }
                break;
            }
            case UnmapNotify:
                if (event.xunmap.event == event.xunmap.window && event.xunmap.window == target) {
                    std::fprintf(log, "unmapped\n");
                }
                break;
            case ConfigureNotify:
                if (event.xconfigure.event == event.xconfigure.window &&
                    event.xconfigure.window == target &&
                    (event.xconfigure.width != lastWidth ||
                     event.xconfigure.height != lastHeight)) {
                    lastWidth = event.xconfigure.width;
                    lastHeight = event.xconfigure.height;
                    std::fprintf(log, "size %d %d\n", lastWidth, lastHeight);
                }
                break;
            case PropertyNotify:
                if (event.xproperty.window == target && event.xproperty.atom == XA_WM_NAME &&
                    event.xproperty.state == PropertyNewValue) {
                    logTitle(log, display, target);
                }
                break;
            case DestroyNotify:
                if (event.xdestroywindow.event == event.xdestroywindow.window &&
                    event.xdestroywindow.window == target) {
                    std::fprintf(log, "destroyed\n");
                }
                break;
            default:
                break;
            }
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            if (WIFEXITED(status)) {
                std::fprintf(log, "exit %d\n", WEXITSTATUS(status));
            } else {
                std::fprintf(log, "signal %d\n", WTERMSIG(status));
            }
            std::fclose(log);
            XCloseDisplay(display);
            return 0;
        }
        pollfd wake{connection, POLLIN, 0};
        poll(&wake, 1, 20);
    }
}

int requestClose(const char* windowText) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 2;
    }
    const Window window = std::strtoul(windowText, nullptr, 0);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

int host(const char* sizeText, bool single) {
    unsigned width = 0;
    unsigned height = 0;
    int x = 0;
    int y = 0;
    const int fields = std::sscanf(sizeText, "%ux%u+%d+%d", &width, &height, &x, &y);
    if ((fields != 2 && fields != 4) || width == 0 || height == 0) {
        std::fprintf(stderr, "x11_probe: not a size: %s\n", sizeText);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    if (single) {
        int attributes[] = {GLX_RGBA, None};
        XVisualInfo* info = glXChooseVisual(display, screen, attributes);
        int doubleBuffer = 1;
        if (info == nullptr || glXGetConfig(display, info, GLX_DOUBLEBUFFER, &doubleBuffer) != 0 ||
            doubleBuffer != 0) {
            std::fprintf(stderr, "x11_probe: no single-buffered GL visual\n");
            return 2;
        }
        visual = info->visual;
        depth = info->depth;
    }
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, depth,
                      InputOutput, visual, CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XStoreName(display, window, "x11_probe host");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("window 0x%lx\n", window);
    std::fflush(stdout);
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        unsigned w = 0;
        unsigned h = 0;
        if (std::sscanf(line, "size %u %u", &w, &h) == 2) {
            XResizeWindow(display, window, w, h);
            XSync(display, False);
            std::printf("size %u %u\n", w, h);
        } else if (std::strncmp(line, "destroy", 7) == 0) {
            XDestroyWindow(display, window);
            XSync(display, False);
            std::printf("destroyed\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "run") == 0 && std::strcmp(argv[3], "--") == 0) {
        return run(argv[2], argv + 4);
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return requestClose(argv[2]);
    }
    if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "single") == 0)) &&
        std::strcmp(argv[1], "host") == 0) {
        return host(argv[2], argc == 4);
    }
    std::fprintf(stderr, "usage: x11_probe run LOG -- PROGRAM [ARGS...] | x11_probe close WINDOW"
                         " | x11_probe host WIDTHxHEIGHT[+X+Y] [single]\n");
    return 2;
}
