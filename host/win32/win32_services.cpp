// The services both Windows programs provide alike: the trace channel, an attached debugger if
// any, and the start of the captions. The caption itself and the sound loop are each program's
// (win_services.cpp, scr_services.cpp).
#include <windows.h>

#include "host/host_kit.h"
#include "host/win32/win32_host.h"

HWND mainWindow = NULL;

void platform::writeDebugTrace(const char* text) {
    OutputDebugStringA(text);
}

void platform::startCaptions() {
    mainWindow = programWindow;
}
