#include "tests/alloc/caption_host.h"

#include "core/host.h"

#include <cstring>

namespace {
char caption[100] = "";
int captions = 0;
} // namespace

namespace captionhost {
const char* lastCaption() {
    return caption;
}
int captionCount() {
    return captions;
}
} // namespace captionhost

void platform::setWindowCaption(const char* text) {
    std::strncpy(caption, text, sizeof caption - 1);
    caption[sizeof caption - 1] = '\0';
    ++captions;
}
// The sound is not part of the frame; nothing to play here.
void platform::playSoundLoop() {}
void platform::stopSoundLoop() {}
