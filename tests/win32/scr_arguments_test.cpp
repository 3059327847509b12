// The screensaver's command line as Windows and its settings page write it: each option in
// either case, the window after a space or a colon, and what is refused.
#include "host/win32/scr_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Case {
    const char* commandLine;
    ScreensaverMode mode;
    std::uintptr_t window;
};

const char* modeName(ScreensaverMode mode) {
    switch (mode) {
    case ScreensaverMode::fullScreen:
        return "fullScreen";
    case ScreensaverMode::preview:
        return "preview";
    case ScreensaverMode::settings:
        return "settings";
    case ScreensaverMode::ignored:
        return "ignored";
    case ScreensaverMode::bad:
        return "bad";
    }
    return "?";
}

TEST(ScreensaverArguments, ReadsEverySpellingWindowsUsesAndRefusesTheRest) {
    using M = ScreensaverMode;
    const Case cases[] = {
        {"/s", M::fullScreen, 0},
        {"/S", M::fullScreen, 0},
        {"-s", M::fullScreen, 0},
        {"  /s  ", M::fullScreen, 0},
        {"/p 1234", M::preview, 1234},
        {"/P 1234", M::preview, 1234},
        {"/p:1234", M::preview, 1234},
        {"/P:1234", M::preview, 1234},
        {"/p\t 4294967296", M::preview, 4294967296u},
        {"/p 1234 ", M::preview, 1234},
        {"", M::settings, 0},
        {"   ", M::settings, 0},
        {"/c", M::settings, 0},
        {"/C", M::settings, 0},
        {"/c:5678", M::settings, 5678},
        {"/c 5678", M::settings, 5678},
        {"/a", M::ignored, 0},
        {"/A 1234", M::ignored, 0},
        // A preview needs its window, a nonzero decimal number and nothing after it.
        {"/p", M::bad, 0},
        {"/p:", M::bad, 0},
        {"/p 0", M::bad, 0},
        {"/p 12ab", M::bad, 0},
        {"/p 0x1234", M::bad, 0},
        {"/p 12 34", M::bad, 0},
        {"/p 99999999999999999999999", M::bad, 0},
        {"/p -5", M::bad, 0},
        // One letter, known, and nothing after /s.
        {"/x", M::bad, 0},
        {"/", M::bad, 0},
        {"s", M::bad, 0},
        {"/save", M::bad, 0},
        {"/s 1", M::bad, 0},
        {"/s:1", M::bad, 0},
        {"/c:", M::bad, 0},
        {"/c abc", M::bad, 0},
    };
    for (const Case& c : cases) {
        const ScreensaverCommand command = parseScreensaverCommand(c.commandLine);
        EXPECT_STREQ(modeName(command.mode), modeName(c.mode)) << '"' << c.commandLine << '"';
        EXPECT_EQ(command.window, c.window) << '"' << c.commandLine << '"';
    }
}

} // namespace
