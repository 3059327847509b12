/*
 * Settles on one data folder in two steps. findDataFolder turns what the program knows into paths,
 * using the current folder and the running executable's location, and chooseDataFolder picks one,
 * looking for files only when no folder was given. A place that cannot be resolved stays empty and
 * is passed over in the search.
 */
#include "host/data_folder.h"

#include "core/data_files.h"

#include <system_error>

namespace {

// One regular file from the list is enough. A lookup that fails counts as a missing file instead
// of throwing.
bool holdsDataFiles(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return false;
    }
    for (const char* name : dataFiles) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / name, ec)) {
            return true;
        }
    }
    return false;
}

// The folder that RELATIVE names from the folder holding this program's executable, made
// normal; empty when the executable's own path cannot be read (no /proc, as on Windows).
std::filesystem::path folderBesideProgram(const char* relative) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    // Works on the text alone: /opt/x/bin with ../data becomes /opt/x/data, whether or not it
    // exists.
    return (self.parent_path() / relative).lexically_normal();
}

} // namespace

std::filesystem::path chooseDataFolder(const DataFolderPlaces& places) {
    if (!places.given.empty()) {
        return places.given;
    }
    for (const std::filesystem::path* place :
         {&places.current, &places.besideProgram, &places.sourceTree}) {
        if (holdsDataFiles(*place)) {
            return *place;
        }
    }
    return places.current;
}

std::filesystem::path findDataFolder(const DataFolderSearch& search) {
    DataFolderPlaces places;
    std::error_code ec;
    if (search.given != nullptr) {
        places.given = std::filesystem::absolute(search.given, ec).lexically_normal();
    }
    places.current = std::filesystem::current_path(ec);
    if (search.fromProgram != nullptr) {
        places.besideProgram = folderBesideProgram(search.fromProgram);
    }
    if (search.sourceFromProgram != nullptr) {
        places.sourceTree = folderBesideProgram(search.sourceFromProgram);
    }
    return chooseDataFolder(places);
}
