// Where a Linux program finds its data files when it may be started from any folder: the
// capture tool and the screensaver hack. Both enter the folder found, since the core opens the
// files by bare name. (The window programs do not search: they use the current folder, which
// the launcher or Explorer has made the data folder.)
#pragma once

#include <filesystem>

// The places looked at, in the order they are tried. An empty path is a place that is not
// there for this program.
struct DataFolderPlaces {
    // Named by the user (the capture tool's --data): taken as it is, whatever it holds, so that
    // a folder that lacks a file is reported rather than silently replaced.
    std::filesystem::path given;
    // The current folder: where a user who runs a program beside its files expects them read.
    std::filesystem::path current;
    // The install layout's data folder, found relative to the program's own executable: so an
    // installed or unpacked program works from anywhere (a daemon starts the hack in $HOME).
    std::filesystem::path besideProgram;
    // The source tree's data/ of the build that made the program, for one run from its build
    // tree, which has no install layout around it.
    std::filesystem::path sourceTree;
};

// The first of the places that holds at least one of the data files (core/data_files.h), the
// given folder before all without looking; the current folder when none does, where the core's
// fallbacks (the checkerboard, no sound) then show.
std::filesystem::path chooseDataFolder(const DataFolderPlaces& places);

// What a program knows of its places, before they are looked up. A null member is a place this
// program does not have. Both folders beside the program are relative to the executable's
// folder, so that no absolute path of the build machine ends up in a program, which would make
// two builds of one commit in two folders differ.
struct DataFolderSearch {
    // The folder the user named, as given (the capture tool's --data).
    const char* given = nullptr;
    // The install layout's data folder, which differs per program.
    const char* fromProgram = nullptr;
    // This build's source tree's data/, from the executable's folder in the build tree.
    const char* sourceFromProgram = nullptr;
};

// chooseDataFolder over this process's real places: the search's given folder, the current
// folder, and its two folders beside the program. Absolute and normal.
std::filesystem::path findDataFolder(const DataFolderSearch& search);
