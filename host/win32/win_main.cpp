// The Windows program's entry point and its platform steps for the shared start-up order
// (host/host_kit.h): the window class, the window, the clock and the message loop.
//
// The loop never waits: when the queue is empty it invalidates the window, and the paint
// message that follows renders the next frame (window_proc.cpp).
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

HWND mainWindow = NULL;

namespace {

HINSTANCE instanceHandle = NULL;
HWND window = NULL;

constexpr int windowOuterWidth = 640;
constexpr int windowOuterHeight = 480;

} // namespace

bool platform::prepareWindowing() {
    WNDCLASSA windowClass = {};
    // One private device context for the window's whole life; every width or height change
    // repaints the whole window.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instanceHandle;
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
    window = CreateWindowExA(0, windowTitle, windowTitle,
                             WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, windowOuterWidth, windowOuterHeight,
                             NULL, NULL, instanceHandle, NULL);
    return window != NULL;
}

// The size message arrives inside ShowWindow, so the client size is stored before initScene.
// The paint message that UpdateWindow sends renders nothing yet: runningFlag is still false.
void platform::showWindow() {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
}

FrameClock platform::startClock() {
    FrameClock clock;
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    clock.counterFrequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    clock.counterBase = value.QuadPart;
    return clock;
}

void platform::showFatalBox(const char* text, bool ownedByWindow) {
    MessageBoxA(ownedByWindow ? window : NULL, text, fatalCaption, MB_ICONERROR);
}

void platform::startCaptions() {
    mainWindow = window;
}

int platform::runEventLoop() {
    MSG message = {};
    // A quit message already waiting ends the loop before its first pass.
    PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            InvalidateRect(window, NULL, FALSE);
        }
    }
    return static_cast<int>(message.wParam);
}

// The previous instance, the command line and the show command are ignored: the window always
// opens normally.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    instanceHandle = instance;
    return runHost();
}
