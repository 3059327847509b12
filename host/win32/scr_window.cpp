// The screensaver's window: its class, the window (full screen over every monitor, or a child
// of the preview's parent), its showing, and its window procedure. The window owns a rendering
// context made as the window program makes its own (win32_window.cpp). Full screen, any key, any
// click, the mouse moved more than a few pixels from where it first was, or another window
// taking the activation closes the window and so ends the program; in a preview the input is not
// the screensaver's, and the program ends with its window, when the parent goes away.
#include <windows.h>

#include <windowsx.h>

#include "host/host_kit.h"
#include "host/win32/scr.h"
#include "host/win32/win32_host.h"

namespace {

const char* const className = "KestruneScreensaver";

RenderContext context;

// The first mouse move comes as the window appears under the pointer, whether or not the mouse
// moved; it gives the position the later moves are measured from.
bool mouseStartKnown = false;
POINT mouseStart = {};
// A move of at most this many pixels on each axis is a jolt of the desk, not a user.
constexpr int mouseSlack = 4;

bool fullScreen() {
    return screensaverMode == ScreensaverMode::fullScreen;
}

void endScreensaver(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}

bool mouseMovedAway(LPARAM position) {
    const POINT now = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (!mouseStartKnown) {
        mouseStart = now;
        mouseStartKnown = true;
        return false;
    }
    return now.x - mouseStart.x > mouseSlack || mouseStart.x - now.x > mouseSlack ||
           now.y - mouseStart.y > mouseSlack || mouseStart.y - now.y > mouseSlack;
}

} // namespace

bool platform::prepareWindowing() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = screensaverWindowProc;
    windowClass.hInstance = programInstance;
    windowClass.hIcon = LoadIconA(programInstance, MAKEINTRESOURCEA(1));
    // Full screen the pointer is hidden (WM_SETCURSOR as well); a preview leaves it as it is.
    windowClass.hCursor =
        screensaverMode == ScreensaverMode::fullScreen ? NULL : LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = NULL;
    windowClass.lpszClassName = className;
    return RegisterClassA(&windowClass) != 0;
}

bool platform::createWindow() {
    if (screensaverMode == ScreensaverMode::preview) {
        RECT client = {};
        if (!GetClientRect(previewParent, &client)) {
            return false;
        }
        programWindow = CreateWindowExA(0, className, windowTitle, WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                                        client.right, client.bottom, previewParent, NULL,
                                        programInstance, NULL);
    } else {
        // One window over the whole virtual screen, every monitor, so that none shows the
        // desktop: one rendering context and one picture across them, as the system's own
        // screensavers draw. Its corner is the leftmost and topmost monitor's, which is left of
        // or above the primary's origin when such a monitor is there.
        programWindow = CreateWindowExA(
            WS_EX_TOPMOST, className, windowTitle, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
            GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), NULL, NULL,
            programInstance, NULL);
    }
    return programWindow != NULL;
}

void platform::showWindow() {
    ShowWindow(programWindow, SW_SHOW);
    if (screensaverMode == ScreensaverMode::fullScreen) {
        SetForegroundWindow(programWindow);
        SetFocus(programWindow);
        ShowCursor(FALSE);
    }
    UpdateWindow(programWindow);
}

void drawScreensaverFrame(HWND window) {
    paintAndSwap(window, context);
}

LRESULT CALLBACK screensaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // -1 fails the creation: without a context there would be nothing to show.
        return createRenderContext(window, context) ? 0 : -1;
    case WM_DESTROY:
        // Also when the preview's parent is destroyed, which destroys its children.
        if (context.renderContext == NULL) {
            return 0;
        }
        releaseRenderContext(context);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        clientSizeChanged(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        // Until the scene runs the window stays invalid; the loop draws the frames after that.
        drawScreensaverFrame(window);
        return 0;
    case WM_SETCURSOR:
        if (fullScreen()) {
            SetCursor(NULL);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (fullScreen() && mouseMovedAway(lParam)) {
            endScreensaver(window);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (fullScreen()) {
            endScreensaver(window);
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        // Another program's window took the activation (a click on it, a window that came up,
        // a switch of task): keys would no longer reach the screensaver, so it ends, as a user
        // who turned to another window expects.
        if (fullScreen() && wParam == FALSE) {
            endScreensaver(window);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows asking for the screensaver while it runs: it already does.
        if (fullScreen() && (wParam & 0xFFF0) == SC_SCREENSAVE) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
