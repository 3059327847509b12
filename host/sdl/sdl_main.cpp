// The native program on SDL2. It gives the shared start-up order (host/startup.h) its SDL steps
// and runs the event loop: every waiting event is handled, and when none is waiting one frame is
// painted and swapped. There is no sleep and no timer; the frame rate is what the machine gives.
//
// Not here: the start-up order itself (host/startup.cpp), the frame step (host/frame_step.cpp),
// the toggles (host/host_logic.cpp), the window and context (sdl_window.cpp), the sound
// (sdl_sound.cpp).
#include "host/frame_step.h"
#include "host/host_logic.h"
#include "host/sdl/heap_settings.h"
#include "host/sdl/sdl_sound.h"
#include "host/sdl/sdl_window.h"
#include "host/startup.h"
#include "host/viewport.h"

#include <SDL.h>

namespace {
// The window that captions go to, set once the scene runs.
SDL_Window* captionWindow = nullptr;

void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: // also sent before every SDL_WINDOWEVENT_RESIZED
        clientSizeChanged(event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        clientSizeChanged(0, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED: {
        // Restoring need not change the size, so SDL may send no size event for it.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(effectWindow(), &width, &height);
        clientSizeChanged(width, height);
        break;
    }
    default:
        break;
    }
}

// Keys by their layout's meaning, so S and T are the keys labelled so; case, Shift and Caps
// Lock do not matter, and auto-repeats count as presses.
void handleKeyDown(const SDL_KeyboardEvent& event) {
    if (event.keysym.sym == SDLK_s) {
        toggleSound();
    } else if (event.keysym.sym == SDLK_t) {
        setTextureFlag();
    }
}

} // namespace

bool platform::prepareWindowing() {
    return initVideo();
}

bool platform::createWindow() {
    return createEffectWindow(windowTitle);
}

void platform::showWindow() {
    int width = 0;
    int height = 0;
    showEffectWindow(width, height);
    clientSizeChanged(width, height);
}

void platform::startClock() {
    counterFrequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    counterBase = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

void platform::showFatalBox(const char* text, bool ownedByWindow) {
    showEffectFatalBox(text, ownedByWindow);
}

void platform::startCaptions() {
    captionWindow = effectWindow();
}

int platform::runEventLoop() {
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) {
            if (paintFrame(static_cast<std::int64_t>(SDL_GetPerformanceCounter()))) {
                SDL_GL_SwapWindow(effectWindow());
            }
            continue;
        }
        switch (event.type) {
        case SDL_QUIT: // the close button, the desktop's close shortcut, or a signal
            deleteEffectContext();
            return 0;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            handleKeyDown(event.key);
            break;
        default:
            break;
        }
    }
}

void setWindowCaption(const char* text) {
    if (captionWindow != nullptr) {
        SDL_SetWindowTitle(captionWindow, text);
    }
}

int main(int, char**) {
    applyHeapSettings();
    const int exitCode = runHost();
    deleteEffectContext();
    closeSoundLoop();
    SDL_Quit();
    return exitCode;
}
