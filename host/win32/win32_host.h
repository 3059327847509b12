// What the two Windows programs share (kestrune.exe and kestrune.scr): their instance and their
// one window, the rendering context each window owns, and one painted frame. Include after
// windows.h.
//
// Each program's own files provide the steps that differ (its window class, its window, its
// loop, its sound); the win32_ files provide the rest of core/platform.h once for both:
// startClock (win32_main.cpp), showFatalBox (win32_window.cpp), startCaptions and the trace
// writer (win32_services.cpp).
#pragma once

#include <windows.h>

// The program's instance, set by WinMain before runHost.
extern HINSTANCE programInstance;
// The one window, set by createWindow: the owner of the third failure's box.
extern HWND programWindow;
// The window the caption goes to: NULL until startCaptions, right after runningFlag is set.
extern HWND mainWindow;

// The window procedure of kestrune.exe's one window (win_window.cpp): creation, size, paint,
// keys, a change of the display's scale, and destruction.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A window's device context and the WGL context made current on it (win32_window.cpp).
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

// One frame: reads the counter, paints the frame, swaps the context's buffers and validates the
// whole window, which is what retires a paint message (no paint structure is begun). Nothing
// before the scene runs, so the window stays invalid, and nothing once the context is gone.
void paintAndSwap(HWND window, const RenderContext& context);
