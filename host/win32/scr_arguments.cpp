#include "host/win32/scr_arguments.h"

#include <cstdint>
#include <limits>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* text) {
    while (isBlank(*text)) {
        ++text;
    }
    return text;
}

// A decimal window handle running to the end of the text (blanks after it allowed). False for
// no digits, anything else after them, or a number too large for a handle.
bool readWindow(const char* text, std::uintptr_t& window) {
    constexpr std::uintptr_t largest = std::numeric_limits<std::uintptr_t>::max();
    std::uintptr_t value = 0;
    const char* digit = text;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        const std::uintptr_t next = static_cast<std::uintptr_t>(*digit - '0');
        if (value > (largest - next) / 10) {
            return false;
        }
        value = value * 10 + next;
    }
    if (digit == text || *skipBlanks(digit) != '\0') {
        return false;
    }
    window = value;
    return true;
}

} // namespace

ScreensaverCommand parseScreensaverCommand(const char* commandLine) {
    ScreensaverCommand command;
    const char* text = skipBlanks(commandLine == nullptr ? "" : commandLine);
    if (*text == '\0') {
        command.mode = ScreensaverMode::settings;
        return command;
    }
    if (*text != '/' && *text != '-') {
        return command;
    }
    const char letter =
        text[1] >= 'A' && text[1] <= 'Z' ? static_cast<char>(text[1] - 'A' + 'a') : text[1];
    const char* rest = text + 2;
    // The option is one letter: "/sx" is not /s.
    if (*rest != '\0' && *rest != ':' && !isBlank(*rest)) {
        return command;
    }
    // What follows the option: after a colon, or after blanks.
    const char* value = *rest == ':' ? rest + 1 : skipBlanks(rest);
    switch (letter) {
    case 's':
        if (*rest == '\0' || (*rest != ':' && *value == '\0')) {
            command.mode = ScreensaverMode::fullScreen;
        }
        break;
    case 'p':
        if (readWindow(value, command.window) && command.window != 0) {
            command.mode = ScreensaverMode::preview;
        } else {
            command.window = 0;
        }
        break;
    case 'c':
        // "/c" alone, or with the window that owns the box.
        if ((*value == '\0' && *rest != ':') || readWindow(value, command.window)) {
            command.mode = ScreensaverMode::settings;
        }
        break;
    case 'a':
        command.mode = ScreensaverMode::ignored;
        break;
    default:
        break;
    }
    return command;
}
