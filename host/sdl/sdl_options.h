// The native program's command line, in the conventions of Linux programs: getopt-style long
// options (and a few short ones), --help on stdout, and a one-line error for anything else.
#pragma once

#include <string>

struct ProgramOptions {
    bool fullscreen = false; // desktop resolution, no mode switch
    // The client size asked for with --window; 0 keeps the 640 x 480 outer window.
    int clientWidth = 0;
    int clientHeight = 0;
    bool vsync = false;
    int maxFps = 0; // 0: as fast as the machine goes
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// Fills options from the command line. On a bad option or value returns false with a one-line
// message (without the program's name) in error; the effect must then not start.
bool parseProgramOptions(int argc, char** argv, ProgramOptions* options, std::string* error);

// The --help text, and the --version line.
const char* programUsage();
const char* programVersion();
