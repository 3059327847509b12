// The window procedure of the one window and the rendering context it owns: pixel format and
// WGL context on creation, the viewport on every size change, one frame per paint message once
// the scene is set up, keys S and T, and the context's release on destruction.
#include <windows.h>

#include "host/debug_trace.h"
#include "host/frame_step.h"
#include "host/host_logic.h"
#include "host/viewport.h"
#include "host/win32/win32_host.h"

namespace {

// Private to the window (CS_OWNDC) and valid for its whole life, so it is never released.
HDC deviceContext = NULL;
HGLRC renderContext = NULL;

// Double-buffered RGBA with a 16-bit depth buffer; the colour depth is the display's, filled
// in at the first use. Everything not named is 0: no alpha, accumulation, stencil or aux
// buffers asked for.
PIXELFORMATDESCRIPTOR pixelFormat = {
    sizeof(PIXELFORMATDESCRIPTOR), 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
    PFD_TYPE_RGBA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
bool pixelFormatComplete = false;

constexpr WPARAM keyS = 83;
constexpr WPARAM keyT = 84;

// A window whose context cannot be made gives no picture at all, so its creation fails and
// the start-up reports it, rather than running on blind.
bool createRenderContext(HWND window) {
    deviceContext = GetDC(window);
    if (!setupPixelFormat(deviceContext)) {
        return false;
    }
    renderContext = wglCreateContext(deviceContext);
    if (renderContext == NULL) {
        return false;
    }
    if (!wglMakeCurrent(deviceContext, renderContext)) {
        wglDeleteContext(renderContext);
        renderContext = NULL;
        return false;
    }
    return true;
}

void paint(HWND window) {
    // Before the scene is set up the window stays invalid and nothing is drawn.
    if (!runningFlag) {
        return;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    paintFrame(now.QuadPart);
    SwapBuffers(deviceContext);
    // Validating the window is what retires the paint message; no paint structure is begun.
    ValidateRect(window, NULL);
}

} // namespace

bool setupPixelFormat(HDC context) {
    if (!pixelFormatComplete) {
        pixelFormat.cColorBits = static_cast<BYTE>(GetDeviceCaps(context, BITSPIXEL));
        pixelFormat.cDepthBits = 16;
        pixelFormatComplete = true;
    }
    const int index = ChoosePixelFormat(context, &pixelFormat);
    debugTrace("PixelFormat Selected: %d\nBPP: %d\n", index, GetDeviceCaps(context, BITSPIXEL));
    if (index == 0) {
        return false;
    }
    SetPixelFormat(context, index, &pixelFormat);
    return true;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // -1 makes CreateWindowExA fail.
        return createRenderContext(window) ? 0 : -1;
    case WM_DESTROY:
        // A window whose creation failed never had a context, and a quit message posted for it
        // would close the failure box at once.
        if (renderContext == NULL) {
            return 0;
        }
        wglMakeCurrent(deviceContext, NULL);
        wglDeleteContext(renderContext);
        renderContext = NULL;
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
