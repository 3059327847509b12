// The program's one log line goes to an attached debugger, if any.
#include <windows.h>

#include "host/win32/win32_host.h"

#include <cstdarg>
#include <cstdio>

void debugTrace(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // Some runtimes map vsnprintf to _vsnprintf, which leaves a full buffer unterminated.
    buffer[sizeof buffer - 1] = '\0';
    OutputDebugStringA(buffer);
}
