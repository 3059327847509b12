// The services the core calls, and the trace writer, as the hack provides them. Its sound
// services are the shared loop's (host/sound/), allowed only with --sound.
#include "host/host_kit.h"
#include "host/xscreensaver/hack_options.h"

#include <cstdio>
#include <cstring>

// No caption: the daemon's window has none to show, and the hack's own window keeps its name.
void platform::setWindowCaption(const char*) {}

void platform::startCaptions() {}

void platform::writeDebugTrace(const char* text) {
    if (hackVerbose()) {
        std::fprintf(stderr, "%s", text);
        const std::size_t length = std::strlen(text);
        if (length == 0 || text[length - 1] != '\n') {
            std::fputc('\n', stderr);
        }
    }
}
