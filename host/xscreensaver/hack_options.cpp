#include "host/xscreensaver/hack_options.h"

#include <cctype>

namespace {

// The largest delay taken: ten seconds a frame is already no animation.
constexpr std::int64_t maxDelayMicroseconds = 10000000;

bool allDigits(const std::string& text, bool hex) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? std::isxdigit(u) == 0 : std::isdigit(u) == 0) {
            return false;
        }
    }
    return true;
}

bool parseDelay(const std::string& text, std::int64_t* delay) {
    // Ten digits at most keep the sum below from overflowing before the range check.
    if (!allDigits(text, false) || text.size() > 10) {
        return false;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    if (value > maxDelayMicroseconds) {
        return false;
    }
    *delay = value;
    return true;
}

} // namespace

bool parseWindowId(const std::string& text, unsigned long* id) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (!allDigits(digits, hex) || digits.size() > 10) {
        return false;
    }
    unsigned long long value = 0;
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        const int digit = std::isdigit(u) != 0 ? c - '0' : std::tolower(u) - 'a' + 10;
        value = value * (hex ? 16U : 10U) + static_cast<unsigned>(digit);
    }
    if (value == 0 || value > 0x1fffffffULL) {
        return false;
    }
    *id = static_cast<unsigned long>(value);
    return true;
}

bool parseHackOptions(int argc, char** argv, HackOptions* options, std::string* error) {
    for (int index = 1; index < argc; ++index) {
        const std::string given = argv[index];
        // One dash or two, and a value either after '=' or in the next argument.
        std::string name = given;
        if (name.size() > 2 && name[0] == '-' && name[1] == '-') {
            name = name.substr(2);
        } else if (name.size() > 1 && name[0] == '-') {
            name = name.substr(1);
        } else {
            *error = "unexpected argument '" + given + "'";
            return false;
        }
        std::string value;
        bool hasValue = false;
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        const bool takesValue = name == "window-id" || name == "delay";
        if (hasValue && !takesValue) {
            *error = "--" + name + " takes no value";
            return false;
        }
        if (takesValue && !hasValue) {
            if (index + 1 >= argc) {
                *error = "--" + name + " needs a value";
                return false;
            }
            value = argv[++index];
        }
        if (name == "root") {
            options->target = HackTarget::Root;
        } else if (name == "window") {
            options->target = HackTarget::OwnWindow;
        } else if (name == "window-id") {
            if (!parseWindowId(value, &options->windowId)) {
                *error = "--window-id needs a window id (decimal or 0x hex), not '" + value + "'";
                return false;
            }
            options->target = HackTarget::GivenWindow;
        } else if (name == "delay") {
            if (!parseDelay(value, &options->delayMicroseconds)) {
                *error = "--delay needs microseconds from 0 to 10000000, not '" + value + "'";
                return false;
            }
        } else if (name == "fps") {
            options->fps = true;
        } else if (name == "sound") {
            options->sound = true;
        } else if (name == "help" || name == "h") {
            options->help = true;
        } else if (name == "version") {
            options->version = true;
        } else {
            *error = "unknown option '" + given + "'";
            return false;
        }
    }
    return true;
}

const char* hackUsage() {
    return "Usage: kestrune-hack [OPTION...]\n"
           "The effect as a screensaver: draws into a window the screensaver daemon gives it.\n"
           "\n"
           "  --root              draw into the window in XSCREENSAVER_WINDOW, or into the\n"
           "                      root window when that is not set\n"
           "  --window-id ID      draw into the window ID (decimal or 0x hex)\n"
           "  --window            open a window of its own (the default)\n"
           "  --delay MICROSECONDS  at least this long from one frame to the next\n"
           "                      (default 16667, a 60 Hz pace; 0 for no cap)\n"
           "  --fps               print the frame rate on stderr once a second\n"
           "  --sound             play the sound loop (off by default)\n"
           "  --help              print this help and exit\n"
           "  --version           print the version and exit\n"
           "\n"
           "Every option may be written with one dash too (-root, -window-id, -delay, -fps).\n"
           "It ends with exit code 0 on SIGTERM or when its window is destroyed.\n";
}
