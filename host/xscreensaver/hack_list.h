// --add-to-list: the hack into XScreenSaver's list of hacks, the `programs` resource of the
// user's ~/.xscreensaver, keeping every other entry and every other line as they are.
//
// The resource is one value over many lines: each line but the last ends in a backslash, and
// the entries are separated by the two characters \n inside it, as in
/*
       programs:                                   \
                       maze --root                 \n\
         - GL:         superquadrics --root        \n
*/
// An entry may start with "-" (disabled), a visual ("GL:") and a "quoted name" before its
// command. The text functions here are pure, so the tests can hold every form; addHackToList is
// the one that reads and writes files.
#pragma once

#include <string>
#include <vector>

struct ListEdit {
    enum class Outcome {
        Added,        // text is the new file
        AlreadyThere, // an entry runs the hack already (perhaps disabled): nothing to change
        NoList,       // the text has no programs resource
    };
    Outcome outcome = Outcome::NoList;
    std::string text;
};

// The entry for the hack at HACK_PATH, as the daemon runs it: on a GL visual, named Kestrune,
// drawing into the daemon's window.
std::string hackListEntry(const std::string& hackPath);

// Whether one entry of the list (without its \n) runs the program at HACK_PATH: its command is
// that path, or a program of the same file name (the daemon finds bare names in its hack folder
// first).
bool entryRunsHack(const std::string& entry, const std::string& hackPath);

// INIT_FILE, the text of a ~/.xscreensaver, with ENTRY appended to its programs resource as a
// line of its own; every other line is kept byte for byte. AlreadyThere when an entry runs
// HACK_PATH; NoList when there is no programs resource.
ListEdit addToProgramsList(const std::string& initFile, const std::string& hackPath,
                           const std::string& entry);

// The programs resource of XScreenSaver's app-defaults file (its "*programs:" lines), as the
// lines of a ~/.xscreensaver ("programs:"), ending in a newline; empty when it has none.
std::string defaultProgramsList(const std::string& appDefaults);

// Where Debian's and other systems' XScreenSaver keeps its app-defaults file, first found wins.
std::vector<std::string> appDefaultsPlaces();

// The whole command: adds the hack at HACK_PATH to HOME's .xscreensaver (following a symbolic
// link to the real file). With no file it starts from the daemon's default list, read from the
// first of APP_DEFAULTS that exists. A changed file is written to a temporary file beside it and
// renamed over it, after the old one has been copied to .xscreensaver.bak. Returns the exit
// code (0 added or already there, 1 a failure) with a line for the user in MESSAGE.
int addHackToList(const std::string& hackPath, const std::string& home,
                  const std::vector<std::string>& appDefaults, std::string* message);
