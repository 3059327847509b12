// The host services of core/host.h for programs with no window and no sound: the capture tool,
// the benchmarks and the test suites that do not watch the services. All three do nothing.
#include "core/host.h"

void setWindowCaption(const char*) {}
void playSoundLoop() {}
void stopSoundLoop() {}
