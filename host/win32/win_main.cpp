// The Windows program's entry point and its message loop, for the shared start-up order
// (host/host_kit.h); its window is in win_window.cpp.
//
// The loop never waits: when the queue is empty it invalidates the window, and the paint
// message that follows renders the next frame (win_window.cpp).
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

int platform::runEventLoop() {
    MSG message = {};
    // A quit message already waiting ends the loop before its first pass.
    PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            InvalidateRect(programWindow, NULL, FALSE);
        }
    }
    return static_cast<int>(message.wParam);
}

// The previous instance, the command line and the show command are ignored: the window always
// opens normally.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    programInstance = instance;
    // This program's clock is the plain quotient, however long it runs; the screensaver, which
    // shares the paint, keeps the kit's re-basing.
    frameClockRebases = false;
    return runHost();
}
