// The trace channel on Windows: an attached debugger, if any.
#include <windows.h>

#include "host/host_kit.h"

void platform::writeDebugTrace(const char* text) {
    OutputDebugStringA(text);
}
