// The window procedure of the one window and the rendering context it owns (wgl_context.cpp):
// made on creation, the viewport on every size change, one frame per paint message once
// the scene is set up, keys S and T, and the context's release on destruction.
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

namespace {

// Its device context is private to the window (CS_OWNDC) and valid for its whole life, so it
// is never released.
RenderContext context;

constexpr WPARAM keyS = 83;
constexpr WPARAM keyT = 84;

void paint(HWND window) {
    // Before the scene is set up the window stays invalid and nothing is drawn.
    if (!runningFlag) {
        return;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    paintFrame(now.QuadPart);
    SwapBuffers(context.deviceContext);
    // Validating the window is what retires the paint message; no paint structure is begun.
    ValidateRect(window, NULL);
}

} // namespace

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
        paint(window);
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
