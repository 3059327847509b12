// What the two Windows programs' entry points share: the frame clock, on the performance
// counter that their loops read for every frame.
#include <windows.h>

#include "host/host_kit.h"

FrameClock platform::startClock() {
    FrameClock clock;
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    clock.counterFrequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    clock.counterBase = value.QuadPart;
    return clock;
}
