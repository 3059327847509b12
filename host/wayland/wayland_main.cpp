// The effect on Wayland desktops with the layer shell: a live wallpaper behind every window
// (--wallpaper, the default) or a screensaver above everything (--screensaver), on every output,
// in one process over one connection and one context (wayland_host.h says why).
//
// Here: the entry point, the event loop, the clock and the signals. Not here: the start-up
// order (host/startup.cpp), the frame step and clock (host/frame_step.cpp), the connection and
// the context (wayland_window.cpp), the outputs and their surfaces (wayland_outputs.cpp), the
// screensaver's input (wayland_input.cpp), the services (wayland_services.cpp), the options
// (wayland_options.cpp), the sound loop (host/sound/, through host/sound_loop.h).
#include "host/data_folder.h"
#include "host/heap_settings.h"
#include "host/host_kit.h"
#include "host/sound_loop.h"
#include "host/wayland/wayland_host.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::int64_t second = 1000000000LL;
// With no frame drawn anywhere for this long the compositor shows none of the surfaces (a
// fullscreen window over the wallpaper, every output off): the clock rests until one is shown.
// Far longer than any frame, so a slow frame never stops the clock.
constexpr std::int64_t restAfter = second;
// With --verbose, each output's frame rate this often.
constexpr std::int64_t reportPeriod = 2 * second;

// SIGTERM and SIGINT, held back from every thread and read from a descriptor the loop waits on
// beside the connection's: a busy connection, readable at every wait, cannot keep them out, as
// it would a signal handler's that only runs when a wait is interrupted.
int signalDescriptor = -1;

void holdStopSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    // Before any thread starts (the driver's, the sound's), so that all of them inherit it.
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    signalDescriptor = signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK);
}

// True once SIGTERM or SIGINT has come.
bool stopAsked() {
    signalfd_siginfo info{};
    return signalDescriptor >= 0 && read(signalDescriptor, &info, sizeof info) == sizeof info;
}

// The compositor went away, or broke the connection over an error: one line, exit code 1.
int lostConnection() {
    WaylandHost& host = waylandHost();
    const int error = wl_display_get_error(host.display);
    std::fprintf(stderr, "%s: lost the connection to the Wayland compositor (%s)\n",
                 host.programName.c_str(), std::strerror(error != 0 ? error : EPIPE));
    return 1;
}

void reportRates(std::int64_t span) {
    WaylandHost& host = waylandHost();
    for (auto& output : host.outputs) {
        if (output->surface != nullptr) {
            std::fprintf(stderr, "%s: %s: %.1f frames a second\n", host.programName.c_str(),
                         output->name.c_str(),
                         static_cast<double>(output->framesCounted) * second /
                             static_cast<double>(span));
        }
        output->framesCounted = 0;
    }
}

// Finds the data folder (host/data_folder.h) and enters it: the core opens its files by bare
// name. When no place has them the current folder stays, and the core's fallbacks show.
void enterDataFolder() {
    DataFolderSearch search;
    search.fromProgram = KESTRUNE_DATA_FROM_PROGRAM;
    search.sourceFromProgram = KESTRUNE_SOURCE_DATA_FROM_PROGRAM;
    std::error_code ec;
    std::filesystem::current_path(findDataFolder(search), ec);
}

} // namespace

std::int64_t waylandNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * second + now.tv_nsec;
}

FrameClock platform::startClock() {
    FrameClock clock;
    clock.counterFrequency = second;
    clock.counterBase = waylandNanoseconds();
    return clock;
}

int platform::runEventLoop() {
    WaylandHost& host = waylandHost();
    wl_display* display = host.display;
    std::int64_t lastPaint = waylandNanoseconds();
    std::int64_t lastReport = lastPaint;
    for (;;) {
        if (host.endRequested) {
            return 0;
        }
        // Every surface whose frame callback came (or that has a new size) gets its frame, each
        // at its own reading of the clock.
        for (auto& output : host.outputs) {
            if (output->frameDue && output->eglSurface != EGL_NO_SURFACE) {
                lastPaint = waylandNanoseconds();
                drawOutput(*output, lastPaint);
            }
        }
        std::int64_t now = waylandNanoseconds();
        if (host.options.verbose && now - lastReport >= reportPeriod) {
            reportRates(now - lastReport);
            lastReport = now;
        }
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                return lostConnection();
            }
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return lostConnection();
        }
        // Asleep until the compositor says something, a signal comes, the clock is to rest or
        // a report is due.
        std::int64_t wait = -1;
        if (!frameClockPaused()) {
            wait = std::max<std::int64_t>(lastPaint + restAfter - now, 0);
        }
        if (host.options.verbose) {
            const std::int64_t untilReport =
                std::max<std::int64_t>(lastReport + reportPeriod - now, 0);
            wait = wait < 0 ? untilReport : std::min(wait, untilReport);
        }
        const timespec timeout{static_cast<time_t>(wait / second),
                               static_cast<long>(wait % second)};
        pollfd waits[] = {{wl_display_get_fd(display), POLLIN, 0}, {signalDescriptor, POLLIN, 0}};
        const int ready = ppoll(waits, 2, wait < 0 ? nullptr : &timeout, nullptr);
        const pollfd& connection = waits[0];
        if (ready > 0 && (connection.revents & POLLIN) != 0) {
            if (wl_display_read_events(display) < 0) {
                return lostConnection();
            }
        } else {
            wl_display_cancel_read(display);
            if (ready > 0 && (connection.revents & (POLLERR | POLLHUP)) != 0) {
                return lostConnection();
            }
        }
        if (waits[1].revents != 0 && stopAsked()) {
            return 0;
        }
        if (wl_display_dispatch_pending(display) < 0) {
            return lostConnection();
        }
        now = waylandNanoseconds();
        if (!frameClockPaused() && now - lastPaint >= restAfter) {
            // The next paint resumes it, taking out everything since the last frame.
            pauseFrameClock(now);
        }
    }
}

int main(int argc, char** argv) {
    applyHeapSettings();
    WaylandHost& host = waylandHost();
    std::string error;
    if (!parseWaylandOptions(argc, argv, &host.options, &error)) {
        std::fprintf(stderr, "%s: %s\n", host.programName.c_str(), error.c_str());
        return 2;
    }
    if (host.options.help) {
        std::fputs(waylandUsage(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (host.options.version) {
        std::fputs(waylandVersion(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    holdStopSignals();
    allowSoundLoop(host.options.sound);
    silenceAudioLibrary();
    enterDataFolder();
    const int exitCode = runHost();
    releaseWaylandHost();
    closeSoundLoop();
    if (signalDescriptor >= 0) {
        close(signalDescriptor);
    }
    return exitCode;
}
