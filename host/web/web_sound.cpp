// The core's two sound services in the browser: the loop is a Web Audio buffer source that
// web_page.js makes, looping from sample 0. Stopping drops the source, so the next start begins
// at the first sample again. Until the first click or key the page stays muted (browsers start
// audio only after a gesture), and the loop starts then if the core still wants it.
//
// Not here: soundFlag (core/host.cpp) and the toggle (host/host_logic.cpp). A missing or
// undecodable sound file, or a browser without Web Audio, leaves the page silent.
#include "core/host.h"
#include "host/web/web_page.h"

void platform::playSoundLoop() {
    webPlaySoundLoop();
}

void platform::stopSoundLoop() {
    webStopSoundLoop();
}
