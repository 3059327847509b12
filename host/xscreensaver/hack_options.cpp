/*
 * Turns the hack's command line into a HackOptions and builds the texts that go with it.
 * parseHackOptions takes each argument apart into a name and an optional value, looks the name up
 * in one table and then stores the result through a chain of name comparisons. Window ids go
 * through parseWindowId, which other code can also use for ids that come from elsewhere. The
 * parsers report failure by returning false, and parseHackOptions adds a message for the caller to
 * print. The verbose switch comes from the environment instead and is read once.
 */
#include "host/xscreensaver/hack_options.h"

#include "host/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The largest delay taken: ten seconds a frame is already no animation.
constexpr long maxDelayMicroseconds = 10000000;

// An empty text is refused here, so a caller needs no check of its own before converting.
bool allDigits(const std::string& text, bool hex) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        // The cctype functions are undefined for negative values, which a plain char above 127 can
        // be.
        const auto u = static_cast<unsigned char>(c);
        if (hex ? std::isxdigit(u) == 0 : std::isdigit(u) == 0) {
            return false;
        }
    }
    return true;
}

// Every option the hack takes, by its name without dashes, and whether it takes a value.
struct HackOption {
    const char* name;
    bool takesValue;
};
// A name added here also needs a branch in parseHackOptions: one without it would land in the
// final else and ask for help.
const HackOption hackOptions[] = {{"root", false},   {"window", false}, {"window-id", true},
                                  {"delay", true},   {"fps", false},    {"sound", false},
                                  {"help", false},   {"h", false},      {"add-to-list", false},
                                  {"version", false}};

// Matches the whole name and its case, so abbreviations are unknown. The pointer leads into the
// static table and stays valid.
const HackOption* findOption(const std::string& name) {
    for (const HackOption& option : hackOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

// The id is written only on success; a refused text leaves the caller's value as it was.
bool parseWindowId(const std::string& text, unsigned long* id) {
    // A bare "0x" does not count as hex, so it is checked as decimal and fails on the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Ten digits keep the sum below 2^40 even in hex, so the loop cannot overflow. Leading zeros
    // count towards the ten.
    if (!allDigits(digits, hex) || digits.size() > 10) {
        return false;
    }
    unsigned long long value = 0;
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        // For "0x2a" the digits are 2 and 10, giving 2 * 16 + 10 = 42.
        const int digit = std::isdigit(u) != 0 ? c - '0' : std::tolower(u) - 'a' + 10;
        value = value * (hex ? 16U : 10U) + static_cast<unsigned>(digit);
    }
    if (value == 0 || value > 0x1fffffffULL) {
        return false;
    }
    *id = static_cast<unsigned long>(value);
    return true;
}

// Options are stored as they are met, so a failure leaves the earlier ones set, and the last of
// several target options wins.
bool parseHackOptions(int argc, char** argv, HackOptions* options, std::string* error) {
    for (int index = 1; index < argc; ++index) {
        const std::string given = argv[index];
        // One dash or two, and a value either after '=' or in the next argument.
        std::string name = given;
        // A lone "--" is too short for this branch and becomes the unknown option "-"; a lone "-"
        // is a stray argument.
        if (name.size() > 2 && name[0] == '-' && name[1] == '-') {
            name = name.substr(2);
        } else if (name.size() > 1 && name[0] == '-') {
            name = name.substr(1);
        } else {
            *error = unexpectedArgumentMessage(given);
            return false;
        }
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits. "--window-id=" has a value, though an empty one, so the next
        // argument is not consumed.
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        const HackOption* known = findOption(name);
        if (known == nullptr) {
            *error = unknownOptionMessage(given);
            return false;
        }
        if (hasValue && !known->takesValue) {
            *error = unwantedValueMessage(given);
            return false;
        }
        if (known->takesValue && !hasValue) {
            if (index + 1 >= argc) {
                *error = missingValueMessage(given);
                return false;
            }
            // The next argument is taken whatever it looks like: "--window-id --root" fails with
            // "--root" as a bad id.
            value = argv[++index];
        }
        if (name == "root") {
            options->target = HackTarget::Root;
        } else if (name == "window") {
            options->target = HackTarget::OwnWindow;
        } else if (name == "window-id") {
            if (!parseWindowId(value, &options->windowId)) {
                *error = badValueMessage("--window-id", "a window id (decimal or 0x hex)", value);
                return false;
            }
            // Set only after the id has parsed, so GivenWindow never comes from here without a
            // usable windowId.
            options->target = HackTarget::GivenWindow;
        } else if (name == "delay") {
            long delay = 0;
            if (!parseWholeNumber(value, 0, maxDelayMicroseconds, &delay)) {
                *error = badValueMessage(
                    "--delay", "microseconds from 0 to " + std::to_string(maxDelayMicroseconds),
                    value);
                return false;
            }
            options->delayMicroseconds = delay;
        } else if (name == "fps") {
            options->fps = true;
        } else if (name == "sound") {
            options->sound = true;
        } else if (name == "add-to-list") {
            options->addToList = true;
        } else if (name == "version") {
            options->version = true;
        } else { // --help or -h
            options->help = true;
        }
    }
    return true;
}

// "/usr/bin/kestrune-hack" gives "kestrune-hack"; a null, empty or slash-ended path gives the
// fallback.
std::string hackProgramName(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    return name.empty() ? "kestrune" : name;
}

// The text is written by hand, so a changed option table or default delay must be changed here
// too.
std::string hackUsage(const std::string& program, const std::string& installedPath) {
    return "Usage: " + program +
           " [OPTION...]\n"
           "The Kestrune effect as an XScreenSaver hack: draws into the window the screensaver\n"
           "daemon gives it. This one is " +
           installedPath +
           "\n"
           "(the kestrune on PATH is the window program, kestrune(6)).\n"
           "\n"
           "  --root              draw into the window in XSCREENSAVER_WINDOW, or into the\n"
           "                      root window when that is not set\n"
           "  --window-id ID      draw into the window ID (decimal or 0x hex)\n"
           "  --window            open a window of its own (the default)\n"
           "  --delay MICROSECONDS  at least this long from one frame to the next\n"
           "                      (default 16667, a 60 Hz pace; 0 for no cap)\n"
           "  --fps               show the frame rate in the lower-left corner\n"
           "  --sound             play the sound loop (off by default)\n"
           "  --add-to-list       add this hack to the programs of ~/.xscreensaver, keeping\n"
           "                      every other entry (a backup goes to ~/.xscreensaver.bak),\n"
           "                      and exit\n"
           "  --help              print this help and exit\n"
           "  --version           print the version and exit\n"
           "\n"
           "Every option may be written with one dash too (-root, -window-id, -delay, -fps).\n"
           "SIGTERM and SIGINT end it by that signal after it has let go of the window; the end\n"
           "of its window ends it with exit code 0. With KESTRUNE_HACK_VERBOSE=1 in the\n"
           "environment, its trace (and with --fps the rate, once a second) goes to stderr.\n";
}

bool hackVerbose() {
    // Evaluated on the first call and kept, so later changes to the environment have no effect.
    static const bool verbose = [] {
        const char* value = std::getenv("KESTRUNE_HACK_VERBOSE");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return verbose;
}
