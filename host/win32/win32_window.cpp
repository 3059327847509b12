// The window steps the window program and the screensaver share: the rendering context of a
// window (the pixel format, the WGL context made current on the window's own device context,
// and its release), one painted frame on it, and the failure box.
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

HINSTANCE programInstance = NULL;
HWND programWindow = NULL;

namespace {

// Double-buffered RGBA with a 16-bit depth buffer; the colour depth is the display's, filled
// in at the first use. Everything not named is 0: no alpha, accumulation, stencil or aux
// buffers asked for. (Kept as packed as the structure's member list; one member a line would
// be thirty lines of zeros.)
// clang-format off
PIXELFORMATDESCRIPTOR pixelFormat = {
    sizeof(PIXELFORMATDESCRIPTOR), 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
    PFD_TYPE_RGBA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// clang-format on
bool pixelFormatComplete = false;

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

bool createRenderContext(HWND window, RenderContext& context) {
    context.deviceContext = GetDC(window);
    if (!setupPixelFormat(context.deviceContext)) {
        return false;
    }
    context.renderContext = wglCreateContext(context.deviceContext);
    if (context.renderContext == NULL) {
        return false;
    }
    if (!wglMakeCurrent(context.deviceContext, context.renderContext)) {
        wglDeleteContext(context.renderContext);
        context.renderContext = NULL;
        return false;
    }
    return true;
}

void releaseRenderContext(RenderContext& context) {
    wglMakeCurrent(context.deviceContext, NULL);
    wglDeleteContext(context.renderContext);
    context.renderContext = NULL;
}

void paintAndSwap(HWND window, const RenderContext& context) {
    if (!runningFlag || context.renderContext == NULL) {
        return;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    paintFrame(now.QuadPart);
    SwapBuffers(context.deviceContext);
    ValidateRect(window, NULL);
}

// Before the window exists (the first two failures) the box has no owner.
void platform::showFatalBox(const char* text, bool ownedByWindow) {
    MessageBoxA(ownedByWindow ? programWindow : NULL, text, fatalCaption, MB_ICONERROR);
}
