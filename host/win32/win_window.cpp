// kestrune.exe's window and the rendering context it owns (win32_window.cpp): the window class,
// the window and its showing, then the window procedure: the context made on creation, the
// viewport on every size change, one frame per paint message once the scene is set up, keys S
// and T, the size Windows suggests for a display of another scale, and the context's release on
// destruction.
//
// The program is per-monitor DPI aware (its manifest), so Windows never stretches its picture:
// the window is 640 x 480 at 100 % and grows with the display's scale, drawn at the display's
// own resolution.
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

namespace {

// Its device context is private to the window (CS_OWNDC) and valid for its whole life, so it
// is never released.
RenderContext context;

constexpr int windowOuterWidth = 640;
constexpr int windowOuterHeight = 480;
// The dots per inch of a display at 100 %.
constexpr int unscaledDpi = 96;

constexpr WPARAM keyS = 83;
constexpr WPARAM keyT = 84;

// The display's dots per inch as the system scales for it, read as the window is made:
// GetDpiForSystem (Windows 10 1607 on, looked up since the program also runs on Windows 7),
// otherwise the screen's LOGPIXELSX, which is the same number there.
int systemDpi() {
    using GetDpiForSystemCall = UINT(WINAPI*)();
    const HMODULE user = GetModuleHandleA("user32.dll");
    const auto getDpiForSystem = reinterpret_cast<GetDpiForSystemCall>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForSystem")));
    int dpi = 0;
    if (getDpiForSystem != nullptr) {
        dpi = static_cast<int>(getDpiForSystem());
    } else {
        HDC screen = GetDC(NULL);
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(NULL, screen);
    }
    return dpi > 0 ? dpi : unscaledDpi;
}

// The dots per inch of the monitor the window is on: GetDpiForWindow where there is one (Windows
// 10 1607 on); before, the system's scale stands for every monitor.
int windowDpi(HWND window, int systemScale) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    const HMODULE user = GetModuleHandleA("user32.dll");
    const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")));
    const int dpi = getDpiForWindow != nullptr ? static_cast<int>(getDpiForWindow(window)) : 0;
    return dpi > 0 ? dpi : systemScale;
}

int scaled(int size, int dpi) {
    return MulDiv(size, dpi, unscaledDpi);
}

} // namespace

bool platform::prepareWindowing() {
    WNDCLASSA windowClass = {};
    // One private device context for the window's whole life; every width or height change
    // repaints the whole window.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = programInstance;
    windowClass.hIcon = NULL;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    // No background brush: every frame covers the client area, so the system never erases it.
    windowClass.hbrBackground = NULL;
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = windowTitle;
    return RegisterClassA(&windowClass) != 0;
}

// The window procedure takes the device context and makes the rendering context current
// while this call runs (WM_CREATE); it fails the creation when it cannot. At 96 DPI the size
// asked for is 640 x 480 exactly; at 200 % it is twice that, as large on the screen.
bool platform::createWindow() {
    const int dpi = systemDpi();
    programWindow = CreateWindowExA(
        0, windowTitle, windowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
        CW_USEDEFAULT, CW_USEDEFAULT, scaled(windowOuterWidth, dpi), scaled(windowOuterHeight, dpi),
        NULL, NULL, programInstance, NULL);
    if (programWindow == NULL) {
        return false;
    }
    // Placed on a monitor of another scale than the system's (started from a shortcut there,
    // say): Windows sends no WM_DPICHANGED for a window being made, so it is sized for its
    // monitor here, before it shows.
    const int monitorDpi = windowDpi(programWindow, dpi);
    if (monitorDpi != dpi) {
        SetWindowPos(programWindow, NULL, 0, 0, scaled(windowOuterWidth, monitorDpi),
                     scaled(windowOuterHeight, monitorDpi),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

// The size message arrives inside ShowWindow, so the client size is stored before initScene.
// The paint message that UpdateWindow sends renders nothing yet: runningFlag is still false.
void platform::showWindow() {
    ShowWindow(programWindow, SW_SHOW);
    UpdateWindow(programWindow);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // A window whose context cannot be made gives no picture at all, so its creation fails
        // (-1 makes CreateWindowExA fail) and the start-up reports it, rather than running on
        // blind.
        return createRenderContext(window, context) ? 0 : -1;
    case WM_DESTROY:
        // A window whose creation failed never had a context, and a quit message posted for it
        // would close the failure box at once.
        if (context.renderContext == NULL) {
            return 0;
        }
        releaseRenderContext(context);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        const int width = LOWORD(lParam);
        const int height = HIWORD(lParam);
        // The stored height keeps a 0; only the viewport replaces it.
        clientSizeChanged(width, height);
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved to a display of another scale (or the scale changed): the rectangle Windows
        // suggests keeps the window as large on the screen as before; the size message that
        // follows sets the viewport.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, NULL, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_PAINT:
        // Before the scene is set up the window stays invalid and nothing is drawn.
        paintAndSwap(window, context);
        return 0;
    case WM_KEYDOWN:
        // Every key is consumed. Keys held with Alt arrive as system keys and take the
        // default handling, so Alt+F4 still closes the window.
        if (wParam == keyS) {
            toggleSound();
        } else if (wParam == keyT) {
            setTextureFlag();
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
