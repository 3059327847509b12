// The services the core and the kit call on the SDL program: the frame-rate caption and the
// trace writer, which writes
// only with --verbose. The sound services are the shared SDL sound library's (host/sound/).
#include "host/sdl/sdl_window.h"

#include "core/platform.h"

#include <SDL.h>

#include <cstdio>

namespace {
// The window that captions go to, set once the scene runs.
SDL_Window* captionWindow = nullptr;
} // namespace

void platform::startCaptions() {
    captionWindow = effectWindow();
}

void platform::setWindowCaption(const char* text) {
    if (captionWindow != nullptr) {
        SDL_SetWindowTitle(captionWindow, text);
    }
}

void platform::writeDebugTrace(const char* text) {
    if (verboseOutput()) {
        std::fputs(text, stderr);
    }
}
