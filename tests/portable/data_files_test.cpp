// The data files are listed twice, once for the sources (core/data_files.h) and once for the
// build (cmake/DataFiles.cmake, which installs, packs and serves them): the two must agree.
#include "core/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The build's list, as the build gives it to this suite: the names joined by commas.
std::vector<std::string> buildList() {
    std::vector<std::string> names;
    std::istringstream list(KESTRUNE_BUILD_DATA_FILES);
    for (std::string name; std::getline(list, name, ',');) {
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST(DataFiles, TheBuildListsTheSameFilesAsTheSourcesInTheSameOrder) {
    EXPECT_EQ(buildList(), std::vector<std::string>(std::begin(dataFiles), std::end(dataFiles)));
}

TEST(DataFiles, ThePicturesAreTheDataFilesButTheSound) {
    ASSERT_EQ(std::size(dataFiles), std::size(textureFiles) + 1);
    for (std::size_t i = 0; i < std::size(textureFiles); ++i) {
        EXPECT_STREQ(dataFiles[i], textureFiles[i]);
    }
    EXPECT_STREQ(dataFiles[std::size(textureFiles)], soundLoopFile);
}

#ifndef _WIN32
// Under Wine the source tree's path is not one the program can open.
TEST(DataFiles, EveryListedFileIsInTheDataFolder) {
    for (const char* name : dataFiles) {
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::path(KESTRUNE_DATA_DIR) / name))
            << name;
    }
}
#endif
