// What the Win32 host's files share: the window handle the caption goes through, and the
// window procedure with its helpers. Include after windows.h.
#pragma once

#include <windows.h>

// The one window, saved right after runningFlag is set; the caption service writes through it.
extern HWND mainWindow;

// The window procedure of the one window class: creation, size, paint, keys and destruction.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Chooses and sets the double-buffered RGBA pixel format with a 16-bit depth buffer, and traces
// the choice. False when no pixel format matches.
bool setupPixelFormat(HDC deviceContext);

