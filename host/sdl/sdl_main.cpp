// The native program on SDL2: its entry point, its clock and its event loop. It reads the
// command line, hands the window request to the window steps (sdl_window.cpp) and runs the
// event loop: every waiting event is handled, and when none is waiting one frame is painted
// and swapped. Without options there is no sleep and no timer, and the frame rate is what the
// machine gives; --max-fps sleeps between frames. While the window is minimised or hidden the
// loop waits for events instead: nobody sees the frames. SIGINT and SIGTERM end it as the close
// button does (exit code 0); a lost connection to the display ends it with one line and exit
// code 1.
//
// Not here: the start-up order itself (host/startup.cpp), the frame step (host/frame_step.cpp),
// the toggles (host/host_logic.cpp), the window, its context and the start-up steps that make
// them (sdl_window.cpp), the caption and the trace (sdl_services.cpp), the sound (host/sound/),
// the options (sdl_options.cpp).
#include "host/frame_cap.h"
#include "host/host_kit.h"
#include "host/heap_settings.h"
#include "host/sdl/sdl_options.h"
#include "host/sound_loop.h"
#include "host/sdl/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
ProgramOptions options;
// Minimised or unmapped: the loop waits for events instead of painting, and the frame clock
// is paused, so that the first frame back does not animate the time nobody saw.
bool windowHidden = false;

std::int64_t counterNow() {
    return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

void setWindowHidden(bool hidden) {
    if (hidden == windowHidden) {
        return;
    }
    windowHidden = hidden;
    if (hidden) {
        pauseFrameClock(counterNow());
    } else {
        resumeFrameClock(counterNow());
    }
}

void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: // also sent before every SDL_WINDOWEVENT_RESIZED
        passClientSize();              // the event's size is the window's, not its pixels'
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        setWindowHidden(true);
        clientSizeChanged(0, 0);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        setWindowHidden(true);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        setWindowHidden(false);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        setWindowHidden(false);
        // Restoring need not change the size, so SDL may send no size event for it.
        passClientSize();
        break;
    default:
        break;
    }
}

// Keys by their layout's meaning, so S and T are the keys labelled so; case, Shift and Caps
// Lock do not matter, and auto-repeats count as presses. Returns false for a quit request.
bool handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keycode key = event.keysym.sym;
    if (key == SDLK_s) {
        toggleSound();
    } else if (key == SDLK_t) {
        setTextureFlag();
    } else if (event.repeat == 0 &&
               (key == SDLK_F11 || (key == SDLK_RETURN && (event.keysym.mod & KMOD_ALT) != 0))) {
        toggleFullscreen();
    } else if (key == SDLK_ESCAPE && isFullscreen()) {
        return false; // a fullscreen window has no close button
    }
    return true;
}

void sleepCounts(std::int64_t counts, std::int64_t frequency) {
    if (counts > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(counts * 1000000000LL / frequency));
    }
}

void SDLCALL dropSdlLog(void*, int, SDL_LogPriority, const char*) {}

// SIGINT and SIGTERM ask the loop to end, as the close button does. The loop reads the request
// itself, before every pump of SDL's events, so an event pump that never returns cannot hide it;
// should the loop or the shutdown still not end within endGraceSeconds, the program ends by the
// signal itself, as it would without a handler.
constexpr unsigned endGraceSeconds = 2;
volatile std::sig_atomic_t quitSignal = 0;

void requestQuit(int signal) {
    quitSignal = signal;
    alarm(endGraceSeconds);
}

void endBySignal(int) {
    std::signal(quitSignal, SIG_DFL);
    raise(quitSignal);
}

void handleQuitSignals() {
    // SDL would turn the signals into quit events, which only its event pump delivers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = requestQuit;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = endBySignal;
    sigaction(SIGALRM, &action, nullptr);
}

// How long a wait for events lasts while the window is hidden, so that a signal's request is
// read soon: any of the program's threads may take the signal, so SDL's wait on the display
// need not even be interrupted.
constexpr int hiddenWaitMs = 100;

// The exit code once the connection to the display is gone: one line, and code 1, since the
// program did not end as asked.
constexpr int displayLostCode = 1;
int endOnLostDisplay(const std::string& cause) {
    std::fprintf(stderr, "kestrune: %s\n", cause.c_str());
    return displayLostCode;
}

} // namespace

FrameClock platform::startClock() {
    FrameClock clock;
    clock.counterFrequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    clock.counterBase = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
    return clock;
}

int platform::runEventLoop() {
    FrameCap cap(options.maxFps, frameClock.counterFrequency);
    std::string lost;
    for (;;) {
        if (quitSignal != 0) {
            deleteEffectContext();
            return 0;
        }
        if (displayLost(&lost)) {
            return endOnLostDisplay(lost);
        }
        SDL_Event event;
        const bool waiting = windowHidden ? SDL_WaitEventTimeout(&event, hiddenWaitMs) != 0
                                          : SDL_PollEvent(&event) != 0;
        if (!waiting) {
            if (windowHidden) {
                continue; // the wait ended without an event
            }
            if (paintFrame(counterNow())) {
                SDL_GL_SwapWindow(effectWindow());
            }
            if (options.maxFps > 0) { // the default loop stays as it was: paint and swap only
                sleepCounts(cap.waitAfterFrame(counterNow()), frameClock.counterFrequency);
            }
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:                // the close button or the desktop's close shortcut
            if (displayLost(&lost)) { // or SDL's own notice of a lost connection
                return endOnLostDisplay(lost);
            }
            deleteEffectContext();
            return 0;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            if (!handleKeyDown(event.key)) {
                deleteEffectContext();
                return 0;
            }
            break;
        default:
            break;
        }
    }
}

int main(int argc, char** argv) {
    applyHeapSettings();
    std::string error;
    if (!parseProgramOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "kestrune: %s\n", error.c_str());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? programUsage() : programVersion(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    WindowRequest request;
    request.fullscreen = options.fullscreen;
    request.clientWidth = options.clientWidth;
    request.clientHeight = options.clientHeight;
    request.vsync = options.vsync;
    setWindowRequest(request);
    setVerboseOutput(options.verbose);
    if (!options.verbose) {
        // SDL's own log (a warning about the chosen audio driver, say) and ALSA's complaints
        // are for whoever asked for them.
        SDL_LogSetOutputFunction(dropSdlLog, nullptr);
        silenceAudioLibrary();
    }
    handleQuitSignals();
    const int exitCode = runHost();
    deleteEffectContext();
    closeSoundLoop();
    SDL_Quit();
    alarm(0); // ended in time: the grace after a signal is over
    return exitCode;
}
