// What the Win32 host's files share: the window handle the caption goes through, the window
// procedure, and the rendering context that the window program and the screensaver both make.
// Include after windows.h.
#pragma once

#include <windows.h>

// The one window, saved right after runningFlag is set; the caption service writes through it.
extern HWND mainWindow;

// The window procedure of the one window class: creation, size, paint, keys and destruction.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A window's device context and the WGL context made current on it (wgl_context.cpp).
struct RenderContext {
    HDC deviceContext = NULL;
    HGLRC renderContext = NULL;
};

// Takes the window's device context, sets its pixel format, then makes and makes current the
// rendering context. False when any step fails; a context made but not made current is deleted.
bool createRenderContext(HWND window, RenderContext& context);

// Makes no context current and deletes the window's; its device context stays the window's.
void releaseRenderContext(RenderContext& context);

// Chooses and sets the double-buffered RGBA pixel format with a 16-bit depth buffer, and traces
// the choice. False when no pixel format matches.
bool setupPixelFormat(HDC deviceContext);

