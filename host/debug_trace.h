// The hosts' one log: a printf-style line formatted into 1,024 bytes and handed to the
// platform's trace channel. The program issues it once, when its window is created.
#pragma once

void debugTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Platform service, one per host: where a finished trace line goes (stderr, a debugger).
void writeDebugTrace(const char* text);
