// The screensaver's command line, as Windows starts a screensaver: /s to run it, /p HWND to
// draw it in the preview window given, /c to show its settings (also with the owner window,
// /c:HWND), /a to change a password (not ours to handle). Windows writes the options in either
// case and gives the window after a space or a colon; no option at all means the settings.
// Plain text in, no Windows header, so that the rules are tested as a table.
#pragma once

#include <cstdint>

enum class ScreensaverMode {
    fullScreen, // /s
    preview,    // /p HWND
    settings,   // /c, /c HWND, or nothing
    ignored,    // /a, with whatever follows
    bad,        // anything else: no option known, or a window that is not a number
};

struct ScreensaverCommand {
    ScreensaverMode mode = ScreensaverMode::bad;
    // The preview's parent (/p) or the settings box's owner (/c); 0 when none was given.
    std::uintptr_t window = 0;
};

// Reads the command line without the program's name (WinMain's). An option starts with / or -;
// /p needs its window, a decimal number other than 0; /s takes nothing after it.
ScreensaverCommand parseScreensaverCommand(const char* commandLine);
