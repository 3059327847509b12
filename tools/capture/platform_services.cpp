// The platform services of host/host.h for the capture tool: there is no window to caption and
// a capture is silent, so all three do nothing.
#include "host/host.h"

void setWindowCaption(const char*) {}
void playSoundLoop() {}
void stopSoundLoop() {}
