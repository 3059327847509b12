// The services the core calls, and the trace writer. Its sound services are the shared loop's
// (host/sound/), allowed only with --sound.
#include "host/host_kit.h"
#include "host/wayland/wayland_host.h"

#include <cstdio>
#include <cstring>

// No caption: a layer surface has no title bar to show it in.
void platform::setWindowCaption(const char*) {}

void platform::startCaptions() {}

void platform::writeDebugTrace(const char* text) {
    if (waylandHost().options.verbose) {
        std::fprintf(stderr, "%s", text);
        const std::size_t length = std::strlen(text);
        if (length == 0 || text[length - 1] != '\n') {
            std::fputc('\n', stderr);
        }
    }
}
