// kestrune.exe's window and the rendering context it owns (win32_window.cpp): the window class,
// the window and its showing, then the window procedure: the context made on creation, the
// viewport on every size change, one frame per paint message once the scene is set up, keys S
// and T, and the context's release on destruction.
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

namespace {

// Its device context is private to the window (CS_OWNDC) and valid for its whole life, so it
// is never released.
RenderContext context;

constexpr int windowOuterWidth = 640;
constexpr int windowOuterHeight = 480;

constexpr WPARAM keyS = 83;
constexpr WPARAM keyT = 84;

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
// while this call runs (WM_CREATE); it fails the creation when it cannot.
bool platform::createWindow() {
    programWindow = CreateWindowExA(0, windowTitle, windowTitle,
                                    WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                    CW_USEDEFAULT, CW_USEDEFAULT, windowOuterWidth,
                                    windowOuterHeight, NULL, NULL, programInstance, NULL);
    return programWindow != NULL;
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
