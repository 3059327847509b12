// The page's services: the caption into the tab's title and the caption label, the sound loop
// through Web Audio (web_page.js makes a buffer source looping from sample 0; stopping drops it,
// so the next start begins at the first sample again), and the trace kept by the page for
// whoever inspects it rather than written to the console.
//
// Browsers start audio only after a gesture: until the first tap, click or key the page stays
// muted, and the loop starts then if the core still wants it. A missing or undecodable
// zintloop.wav, or a browser without Web Audio, leaves the page silent. Not here: soundFlag
// (core/host.cpp) and the toggle (host/host_logic.cpp).
#include "core/platform.h"
#include "host/web/web_page.h"

namespace {
bool captionsOn = false;
} // namespace

void platform::startCaptions() {
    captionsOn = true;
}

void platform::setWindowCaption(const char* text) {
    if (captionsOn) {
        webSetCaption(text);
    }
}

void platform::playSoundLoop() {
    webPlaySoundLoop();
}

void platform::stopSoundLoop() {
    webStopSoundLoop();
}

// The page's console stays free of the host's trace; the page keeps its last lines.
void platform::writeDebugTrace(const char* text) {
    webTrace(text);
}
