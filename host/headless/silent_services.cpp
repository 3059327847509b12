// The services and the trace writer of core/platform.h for programs with no window and no
// sound: the capture tool, the benchmarks and the test suites that do not watch the services.
// All of them do nothing.
#include "core/host.h"

void platform::setWindowCaption(const char*) {}
void platform::playSoundLoop() {}
void platform::stopSoundLoop() {}
void platform::writeDebugTrace(const char*) {}
