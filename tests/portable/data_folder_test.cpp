// The one search for the data folder: which place wins when several hold data files, each case
// laid out in temporary folders.
#include "core/data_files.h"
#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root = fs::temp_directory_path() / ("kestrune-data-folder-" + std::to_string(stamp));
        ASSERT_TRUE(fs::create_directories(root));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A folder below the root holding the named data files (none: an empty folder).
    fs::path folder(const std::string& name, const std::vector<const char*>& files) {
        fs::path path = root / name;
        fs::create_directories(path);
        for (const char* file : files) {
            std::ofstream(path / file) << "x";
        }
        return path;
    }

    fs::path root;
};

} // namespace

TEST_F(DataFolder, TheFirstPlaceHoldingADataFileWins) {
    // Which places hold what, and the place chosen.
    enum Place { Given, Current, Beside, Source };
    struct Case { // NOLINT(clang-analyzer-optin.performance.Padding): a table, in reading order
        const char* what;
        bool given;
        std::vector<const char*> current, beside, source;
        Place wins;
    };
    const std::vector<const char*> all(std::begin(dataFiles), std::end(dataFiles));
    const std::vector<const char*> none;
    const Case cases[] = {
        {"a given folder, even an empty one, before all", true, all, all, all, Given},
        {"the current folder before the installed one", false, all, all, all, Current},
        {"the current folder with only the sound", false, {soundLoopFile}, all, all, Current},
        {"the current folder with one picture", false, {sparkTextureFile}, all, none, Current},
        {"the installed folder when the current one has none", false, none, all, all, Beside},
        {"the installed folder with one file", false, none, {floorTextureFile}, all, Beside},
        {"the source tree last", false, none, none, all, Source},
        {"the current folder when no place has any", false, none, none, none, Current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root);
        DataFolderPlaces places;
        if (c.given) {
            places.given = folder("given", none);
        }
        places.current = folder("current", c.current);
        places.besideProgram = folder("beside", c.beside);
        places.sourceTree = folder("source", c.source);
        const fs::path expected[] = {places.given, places.current, places.besideProgram,
                                     places.sourceTree};
        EXPECT_EQ(chooseDataFolder(places), expected[c.wins]);
    }
}

TEST_F(DataFolder, APlaceThatIsNotThereOrHoldsNoFilesIsPassedOver) {
    DataFolderPlaces places;
    places.current = folder("current", {});
    // No executable path to start from, then an installed folder that was removed.
    places.sourceTree = folder("source", {environmentTextureFile});
    EXPECT_EQ(chooseDataFolder(places), places.sourceTree);
    places.besideProgram = root / "removed";
    EXPECT_EQ(chooseDataFolder(places), places.sourceTree);
    // A folder with a data file's name is not the file.
    places.besideProgram = folder("beside", {});
    fs::create_directories(places.besideProgram / soundLoopFile);
    EXPECT_EQ(chooseDataFolder(places), places.sourceTree);
    // And with the source tree gone too, the current folder stays.
    places.sourceTree = root / "also-removed";
    EXPECT_EQ(chooseDataFolder(places), places.current);
}
