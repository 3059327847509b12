// The screensaver hack's command line, in the spellings the screensaver daemon and its older
// configurations use: every option with two dashes or with one.
#pragma once

#include <cstdint>
#include <string>

enum class HackTarget {
    OwnWindow,   // --window, or no option: a window of its own, to try it by hand
    Root,        // --root: XSCREENSAVER_WINDOW when set, otherwise the real root window
    GivenWindow, // --window-id ID
};

struct HackOptions {
    HackTarget target = HackTarget::OwnWindow;
    unsigned long windowId = 0; // for GivenWindow
    bool fps = false;
    bool sound = false;
    bool help = false;
    // --add-to-list: put this hack into ~/.xscreensaver's programs and exit, drawing nothing.
    bool addToList = false;
    // Microseconds from the start of one frame to the start of the next; 0 for no cap. The
    // default is a 60 Hz pace.
    std::int64_t delayMicroseconds = 16667;
};

// Parses the arguments after the program name. False with a one-line message (without the
// program's name) for an unknown option, a missing or bad value, or a stray argument.
bool parseHackOptions(int argc, char** argv, HackOptions* options, std::string* error);

// A window id as the daemon and users write it: decimal, or hexadecimal after 0x. False for
// anything else, for 0 and for a number beyond the 29 bits of an X resource id.
bool parseWindowId(const std::string& text, unsigned long* id);

// The name the hack goes by in its messages: the last part of its ARGV0, as the daemon's other
// hacks do ("kestrune" as installed, "kestrune-hack" in a build), "kestrune" without one.
std::string hackProgramName(const char* argv0);

// The --help text, its usage line naming PROGRAM (as it was run) and the installed hack at
// INSTALLED_PATH.
std::string hackUsage(const std::string& program, const std::string& installedPath);

// Whether KESTRUNE_HACK_VERBOSE is set (and not "0"): the trace, and with --fps the rate once a
// second, then go to stderr. Off by default, since the daemon keeps a hack's stderr in its log.
bool hackVerbose();
