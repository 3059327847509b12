// The SDL2 window, its OpenGL context, the fatal box and the trace. The window is created hidden
// so that showing it is a step of its own in the shared start-up order (host/startup.h).
//
// Not here: the event loop, the keys, the frame clock and the sound (sdl_main.cpp,
// sdl_sound.cpp).
#include "host/sdl/sdl_window.h"

#include "host/debug_trace.h"
#include "host/host_logic.h"

#include <SDL.h>

#include <cstdio>

namespace {
SDL_Window* window = nullptr;
SDL_GLContext renderContext = nullptr;

constexpr int outerWidth = 640;
constexpr int outerHeight = 480;
// How long showing waits for a window manager to report the frame it put around the window.
constexpr Uint32 borderWaitMs = 250;

// The frame a window manager has put around the window, if it has said so yet.
bool readBorders(int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
}
} // namespace

bool initVideo() {
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

bool createEffectWindow(const char* caption) {
    // RGBA, double-buffered, 16-bit depth; no alpha, stencil or accumulation planes.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    // The scene is OpenGL 1.1 immediate mode, which a core profile does not have.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              outerWidth, outerHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        return false;
    }
    renderContext = SDL_GL_CreateContext(window);
    if (renderContext == nullptr) {
        return false;
    }
    SDL_GL_MakeCurrent(window, renderContext);
    // Frames as fast as they come: the effect measures its own rate.
    SDL_GL_SetSwapInterval(0);

    const Uint32 format = SDL_GetWindowPixelFormat(window);
    debugTrace("PixelFormat Selected: %d\nBPP: %d\n", static_cast<int>(format),
               static_cast<int>(SDL_BITSPERPIXEL(format)));
    return true;
}

void showEffectWindow(int& width, int& height) {
    SDL_ShowWindow(window);
    // A window manager frames the window only after it is shown, and reports the frame a little
    // later; without one (or on a platform that never tells) the 640 x 480 is the client area.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    const Uint32 start = SDL_GetTicks();
    bool framed = readBorders(top, left, bottom, right);
    while (!framed && SDL_GetTicks() - start < borderWaitMs) {
        SDL_PumpEvents();
        SDL_Delay(5);
        framed = readBorders(top, left, bottom, right);
    }
    if (framed && left + right < outerWidth && top + bottom < outerHeight) {
        SDL_SetWindowSize(window, outerWidth - left - right, outerHeight - top - bottom);
    }
    SDL_GetWindowSize(window, &width, &height);
}

SDL_Window* effectWindow() {
    return window;
}

void deleteEffectContext() {
    if (renderContext == nullptr) {
        return;
    }
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(renderContext);
    renderContext = nullptr;
}

void showEffectFatalBox(const char* text, bool ownedByWindow) {
    std::fprintf(stderr, "%s: %s\n", fatalCaption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, fatalCaption, text,
                             ownedByWindow ? window : nullptr);
}

void writeDebugTrace(const char* text) {
    std::fputs(text, stderr);
}
