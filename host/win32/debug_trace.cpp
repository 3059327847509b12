// The trace channel on Windows: an attached debugger, if any.
#include <windows.h>

#include "host/debug_trace.h"

void writeDebugTrace(const char* text) {
    OutputDebugStringA(text);
}
