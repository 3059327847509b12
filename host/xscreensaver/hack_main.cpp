// The effect as a screensaver hack: a thin host over Xlib and GLX that draws into a window the
// screensaver daemon made (--root with XSCREENSAVER_WINDOW), a window given by id, the root
// window, or a window of its own. It takes the size from that window and follows it. It ends as
// the daemon's other hacks do: by SIGTERM or SIGINT itself, once it has let go of the window
// and the sound, and with exit code 0 when the window is destroyed.
//
// Here: the entry point, the event loop, the clock and the signals. Not here: the start-up
// order (host/startup.cpp), the frame step and clock (host/frame_step.cpp), the cap
// (host/frame_cap.cpp), the window and its context (hack_window.cpp), the services
// (hack_services.cpp), the frame-rate display (hack_fps.cpp), the options (hack_options.cpp),
// the programs list (hack_list.cpp), the sound loop (host/sound/, through host/sound_loop.h).
#include "host/data_folder.h"
#include "host/frame_cap.h"
#include "host/heap_settings.h"
#include "host/host_kit.h"
#include "host/sound_loop.h"
#include "host/xscreensaver/hack_fps.h"
#include "host/xscreensaver/hack_list.h"
#include "host/xscreensaver/hack_options.h"
#include "host/xscreensaver/hack_window.h"

#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
HackOptions options;
std::string programName = "kestrune";

// The signal that asked the hack to end, 0 for none.
volatile std::sig_atomic_t stopSignal = 0;
// Set on SIGCONT: the hack was stopped, and the time it stood still is not to be animated.
volatile std::sig_atomic_t continued = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
}

void onContinue(int) {
    continued = 1;
}

void handleSignals() {
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    // No SA_RESTART: the wait between frames returns at once and the loop sees the request.
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    struct sigaction resume {};
    resume.sa_handler = onContinue;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &resume, nullptr);
}

// Ends the process by the signal that asked for the end, so that whoever waits for it (the
// daemon, a shell's wait) sees it killed by that signal, as with any other hack.
void endBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// The path of this very program: what --help names and what --add-to-list puts in the list.
std::string ownPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::canonical("/proc/self/exe", ec);
    return ec ? std::string(argv0 != nullptr ? argv0 : "kestrune") : self.string();
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Finds the data folder (host/data_folder.h) and enters it: the core opens its files by bare
// name. When no place has them the current folder stays, and the core's fallbacks show.
void enterDataFolder() {
    DataFolderSearch search;
    search.fromProgram = KESTRUNE_DATA_FROM_PROGRAM;
    search.sourceFromProgram = KESTRUNE_SOURCE_DATA_FROM_PROGRAM;
    std::error_code ec;
    fs::current_path(findDataFolder(search), ec);
}

} // namespace

FrameClock platform::startClock() {
    FrameClock clock;
    clock.counterFrequency = 1000000000LL;
    clock.counterBase = hackNanoseconds();
    return clock;
}

int platform::runEventLoop() {
    FrameCap cap = FrameCap::everyCounts(options.delayMicroseconds * 1000);
    FrameRateCounter rate;
    std::string rateText = frameRateText(0.0);
    std::int64_t lastFrame = hackNanoseconds();
    for (;;) {
        if (stopSignal != 0) {
            return 0;
        }
        if (continued != 0) {
            continued = 0;
            // Stopped and continued: the span from the last frame to now was not drawn, so
            // it is taken out of the clock, and out of the rate.
            pauseFrameClock(lastFrame);
            resumeFrameClock(hackNanoseconds());
            rate = FrameRateCounter{};
        }
        lastFrame = hackNanoseconds();
        if (paintFrame(lastFrame)) {
            if (options.fps) {
                drawRateOverlay(rateText, hackWindow().width, hackWindow().height);
            }
            swapHackWindow();
        }
        const std::int64_t painted = hackNanoseconds();
        if (options.fps && rate.frame(painted)) {
            rateText = frameRateText(rate.rate());
            if (hackVerbose()) {
                std::fprintf(stderr, "%s: %.1f fps\n", programName.c_str(), rate.rate());
            }
        }
        const std::int64_t wakeAt = painted + cap.waitAfterFrame(painted);
        HackWake wake = HackWake::Frame;
        do {
            wake = waitForEventsOrFrame(wakeAt);
            if (wake == HackWake::End) {
                return 0;
            }
            // Any other signal (a child's end, say) only cut the wait short.
        } while (wake == HackWake::Interrupt && stopSignal == 0 && continued == 0);
    }
}

int main(int argc, char** argv) {
    applyHeapSettings();
    programName = hackProgramName(argc > 0 ? argv[0] : nullptr);
    std::string error;
    if (!parseHackOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(hackUsage(programName, ownPath(argv[0])).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.version) {
        std::printf("%s %s\n", programName.c_str(), KESTRUNE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.addToList) {
        std::string message;
        const int code =
            addHackToList(ownPath(argv[0]), homeFolder(), appDefaultsPlaces(), &message);
        std::fprintf(code == 0 ? stdout : stderr, "%s: %s\n", programName.c_str(), message.c_str());
        return code;
    }
    handleSignals();
    requestHackWindow(options.target, options.windowId, programName);
    allowSoundLoop(options.sound);
    silenceAudioLibrary();
    enterDataFolder();
    const int exitCode = runHost();
    releaseHackWindow();
    closeSoundLoop();
    if (stopSignal != 0) {
        endBySignal(stopSignal);
    }
    return exitCode;
}
