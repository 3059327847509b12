// kestrune.scr's entry point and its loop, for the shared start-up order (host/host_kit.h);
// its window is in scr_window.cpp. Windows starts a screensaver from wherever it is installed,
// so it first enters its own folder, where its data files are; then the command line chooses
// full screen, a preview in a window given, the settings box, or nothing.
//
// Unlike the window program, its loop paces the frames (60 a second, host/frame_cap.h): a
// screensaver runs on an idle machine for hours and should not keep a core busy. The wait is one
// that ends early for any input, so a key still ends the screensaver at once.
#include <windows.h>

#include <mmsystem.h>

#include "host/frame_cap.h"
#include "host/host_kit.h"
#include "host/win32/scr.h"
#include "host/win32/scr_arguments.h"
#include "host/win32/win32_host.h"

#include <cstdint>
#include <string>

ScreensaverMode screensaverMode = ScreensaverMode::fullScreen;
HWND previewParent = NULL;
bool screensaverSound = false;

namespace {

constexpr int framesPerSecond = 60;

// The exit code for a command line the screensaver does not understand, after its box.
constexpr int badCommandLineCode = 2;

// The data files are opened by bare name, so the current folder becomes the program's own.
// Through the wide-character calls: a folder named in letters outside the ANSI code page (a
// Cyrillic name on a Western system) has no ANSI name, and the ANSI calls would leave the
// screensaver in the folder it was started from, with the fallback textures and no sound. The
// buffer grows until the whole path fits, since an installed path may be longer than MAX_PATH.
void enterProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(NULL, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) {
            return;
        }
        // A path cut short fills the buffer (and sets ERROR_INSUFFICIENT_BUFFER).
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // The longest path Windows knows is 32,767 characters.
        if (path.size() >= 32768) {
            return;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return;
    }
    // A drive's root keeps its backslash: "C:" alone is that drive's current folder.
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);
    if (SetCurrentDirectoryW(path.c_str())) {
        return;
    }
    // A program that has not declared itself long-path aware cannot make a folder longer than
    // MAX_PATH its current one; the folder's short name may still fit.
    const DWORD shortLength = GetShortPathNameW(path.c_str(), NULL, 0);
    if (shortLength == 0) {
        return;
    }
    std::wstring shortPath(shortLength, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), &shortPath[0], shortLength);
    if (written == 0 || written >= shortLength) {
        return;
    }
    shortPath.resize(written);
    SetCurrentDirectoryW(shortPath.c_str());
}

HWND windowFromCommand(std::uintptr_t value) {
    return reinterpret_cast<HWND>(value);
}

void showBadCommandLine(const char* commandLine) {
    const std::string text =
        std::string("The screensaver does not understand its command line: \"") + commandLine +
        "\".\n\nIt takes /s to run, /p HWND to preview in a window, /c for its settings, or /a.";
    MessageBoxA(NULL, text.c_str(), screensaverCaption, MB_ICONERROR);
}

} // namespace

int platform::runEventLoop() {
    // Sleeps as short as a millisecond, so that 60 frames a second stay 60.
    timeBeginPeriod(1);
    FrameCap cap(framesPerSecond, frameClock.counterFrequency);
    MSG message = {};
    for (;;) {
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                timeEndPeriod(1);
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // The parent's destruction destroys the preview, whose WM_DESTROY posts the quit; a
        // parent in another process that is gone without that is noticed here.
        if (screensaverMode == ScreensaverMode::preview && !IsWindow(previewParent)) {
            if (IsWindow(programWindow)) {
                DestroyWindow(programWindow);
            } else {
                PostQuitMessage(0);
            }
            continue;
        }
        drawScreensaverFrame(programWindow);
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const std::int64_t wait = cap.waitAfterFrame(now.QuadPart);
        if (wait > 0) {
            const DWORD milliseconds =
                static_cast<DWORD>(wait * 1000 / frameClock.counterFrequency);
            MsgWaitForMultipleObjects(0, NULL, FALSE, milliseconds, QS_ALLINPUT);
        }
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    programInstance = instance;
    const ScreensaverCommand command = parseScreensaverCommand(commandLine);
    switch (command.mode) {
    case ScreensaverMode::bad:
        showBadCommandLine(commandLine);
        return badCommandLineCode;
    case ScreensaverMode::ignored:
        return 0;
    case ScreensaverMode::settings: {
        HWND owner = windowFromCommand(command.window);
        showSettingsBox(instance, IsWindow(owner) ? owner : NULL);
        return 0;
    }
    case ScreensaverMode::preview:
        previewParent = windowFromCommand(command.window);
        // A preview for a window that is gone has nowhere to draw.
        if (!IsWindow(previewParent)) {
            return 0;
        }
        break;
    case ScreensaverMode::fullScreen:
        screensaverSound = readSoundSetting();
        break;
    }
    screensaverMode = command.mode;
    enterProgramFolder();
    return runHost();
}
