#include "host/host_kit.h"

#include <cstdarg>
#include <cstdio>

void debugTrace(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // A longer text is cut to fit. Some Windows runtimes map vsnprintf to _vsnprintf, which
    // leaves a full buffer unterminated, so the last byte is set whatever the runtime did.
    buffer[sizeof buffer - 1] = '\0';
    platform::writeDebugTrace(buffer);
}
