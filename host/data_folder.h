// Where a Linux program finds the installed data files when its current folder is not theirs:
// the capture tool and the screensaver hack, which are started from anywhere.
#pragma once

#include <filesystem>

// The folder that RELATIVE names from the folder holding this program's executable, made
// normal; empty when the executable's own path cannot be read.
std::filesystem::path folderBesideProgram(const char* relative);
