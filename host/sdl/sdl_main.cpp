// The native program: SDL2 in place of the Win32 window procedure and message loop. It fills
// the shared start-up order (host/startup.h) with SDL steps and runs the event loop: every
// waiting event is handled, and when none is waiting one frame is painted and swapped. There is
// no sleep and no timer; the frame rate is what the machine gives.
//
// Not here: the start-up order itself and the frame step (host/startup.cpp), the toggles
// (host/host_state.cpp), the window and context (sdl_window.cpp), the sound (sdl_sound.cpp).
#include "host/host.h"
#include "host/sdl/sdl_window.h"
#include "host/startup.h"
#include "host/viewport.h"

#include <SDL.h>

namespace {
// The window that captions go to, saved once the scene runs (the Win32 host's mainWindow).
SDL_Window* mainWindow = nullptr;

void storeClientSize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    resizeViewport(width, height);
}

void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: // also sent before every SDL_WINDOWEVENT_RESIZED
        storeClientSize(event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        storeClientSize(0, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED: {
        // Restoring need not change the size, so SDL may send no size event for it.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(effectWindow(), &width, &height);
        storeClientSize(width, height);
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

bool registerWindowClass() {
    return initVideo();
}

bool createWindow() {
    return createEffectWindow(windowTitle);
}

void showWindow() {
    int width = 0;
    int height = 0;
    showEffectWindow(width, height);
    storeClientSize(width, height);
}

void startClock() {
    counterFrequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    counterBase = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

void saveMainWindow() {
    mainWindow = effectWindow();
}

int runMessageLoop() {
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
} // namespace

void setWindowCaption(const char* text) {
    if (mainWindow != nullptr) {
        SDL_SetWindowTitle(mainWindow, text);
    }
}

int main(int, char**) {
    const HostPlatform platform{registerWindowClass, createWindow, showWindow,   startClock,
                                showFatalBox,        saveMainWindow, runMessageLoop};
    const int exitCode = runHost(platform);
    deleteEffectContext();
    SDL_Quit();
    return exitCode;
}
