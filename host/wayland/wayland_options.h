// The layer-shell program's command line, in the conventions of the other Linux programs:
// getopt-style long options (and a few short ones), --help on stdout, one-line refusals.
#pragma once

#include <string>

enum class SurfaceRole {
    Wallpaper,   // --wallpaper, the default: behind every window, never taking input
    Screensaver, // --screensaver: above everything, ended by any input
};

struct WaylandOptions {
    SurfaceRole role = SurfaceRole::Wallpaper;
    // --output NAME: only that output; empty for every output there is and every one added.
    std::string outputName;
    bool sound = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// Fills options from the command line. On a bad option or value returns false with a one-line
// message (without the program's name) in error; the effect must then not start.
bool parseWaylandOptions(int argc, char** argv, WaylandOptions* options, std::string* error);

// The --help text, and the --version line.
const char* waylandUsage();
const char* waylandVersion();
