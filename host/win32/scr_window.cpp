// The screensaver's window procedure. Its window owns a rendering context made as the window
// program makes its own (wgl_context.cpp). Full screen, any key, any click, or the mouse moved
// more than a few pixels from where it first was, closes the window and so ends the program; in
// a preview the input is not the screensaver's, and the program ends with its window, when the
// parent goes away.
#include <windows.h>

#include <windowsx.h>

#include "host/host_kit.h"
#include "host/win32/scr.h"
#include "host/win32/win32_host.h"

namespace {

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

void drawScreensaverFrame(HWND window) {
    if (!runningFlag || context.renderContext == NULL) {
        return;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    paintFrame(now.QuadPart);
    SwapBuffers(context.deviceContext);
    ValidateRect(window, NULL);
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
