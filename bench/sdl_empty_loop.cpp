// The frame-rate comparison's baseline: the native host's own window, context and event loop,
// with a frame that only clears and swaps. Like the effect, it sets its caption every twentieth
// frame, so bench/fps_compare.sh counts both programs' frames the same way.
//
// Not a user's program: it has no scene, no sound and no keys, and exits on a close request.
#include "host/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

int main(int, char**) {
    if (!initVideo() || !createEffectWindow("kestrune-empty-loop")) {
        std::fprintf(stderr, "kestrune-empty-loop: no window: %s\n", SDL_GetError());
        return 1;
    }
    int width = 0;
    int height = 0;
    showEffectWindow(width, height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    double rateSum = 0.0;
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                break;
            }
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        rateSum += frequency / static_cast<double>(now - last > 0 ? now - last : 1);
        last = now;
        if (++frames == 20) {
            char caption[100];
            std::snprintf(caption, sizeof caption, "kestrune-empty-loop   -=[ FPS:%.0f ]=-",
                          rateSum / 20.0);
            SDL_SetWindowTitle(effectWindow(), caption);
            frames = 0;
            rateSum = 0.0;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(effectWindow());
    }
    deleteEffectContext();
    SDL_Quit();
    return 0;
}
