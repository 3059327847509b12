// Linked into bench-only builds of the native host's own sources (the effect and the empty
// loop) with -Wl,--wrap=SDL_GL_SwapWindow: the first swap goes through to SDL, then the wall
// clock is printed and the process ends at once. The program's sources are unchanged; only
// this link tells when its first frame reached the screen, and skips the shutdown after it.
//
// One line on stdout: the wall-clock time of the first swap in seconds since the epoch, a tab,
// the GL renderer, a tab, the GL version (so the measuring script can name the driver).
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

// The linker's --wrap names, which are reserved ones: __wrap_ takes the program's calls,
// __real_ is the library's own function.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void __real_SDL_GL_SwapWindow(SDL_Window* window);

extern "C" void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    __real_SDL_GL_SwapWindow(window);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf("%lld.%09ld\t%s\t%s\n", static_cast<long long>(now.tv_sec), now.tv_nsec,
                renderer != nullptr ? renderer : "?", version != nullptr ? version : "?");
    std::fflush(stdout);
    std::_Exit(0);
}
// NOLINTEND(bugprone-reserved-identifier)
