// Every input the fuzzers have ever failed on (tests/fuzz/regressions/) and every seed they
// start from (the JPEG fixtures and the data files), through the JPEG layer and Texture::load
// on a real Mesa context: no crash, no sanitizer report, and a sound texture. The fuzz build
// finds new faults; this keeps the old ones fixed in the ordinary builds.
#include "host/headless/headless_context.h"
#include "tests/support/load_check.h"
#include "textures/jpeg_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The regular files of a directory but its README, sorted, read when the test runs (a list made
// when the tests are discovered would miss a file added since the last build); only those with
// the given extension when there is one.
std::vector<std::string> filesIn(const std::string& directory, const char* extension) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file() && path.filename() != "README.md" &&
            (extension == nullptr || path.extension() == extension)) {
            paths.push_back(path.string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class FuzzRegression : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(context.open(16, 16)) << context.error(); }

    static void loadEach(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            // Printed first: after a crash, the last line names the input.
            std::printf("loading %s\n", path.c_str());
            std::fflush(stdout);
            SCOPED_TRACE(path);
            const JpegFileImage layer = decodeJpegFile(path.c_str());
            EXPECT_EQ(checkTextureLoad(path.c_str(), layer), "");
        }
    }

    HeadlessContext context;
};

} // namespace

// Empty until a fuzzer first finds something.
TEST_F(FuzzRegression, EveryKeptInputLoadsSoundly) {
    loadEach(filesIn(KESTRUNE_FUZZ_REGRESSION_DIR, nullptr));
}

TEST_F(FuzzRegression, EverySeedLoadsSoundly) {
    const std::vector<std::string> fixtures =
        filesIn(std::string(KESTRUNE_TEST_DATA_DIR) + "/jpeg", ".jpg");
    const std::vector<std::string> data = filesIn(KESTRUNE_DATA_DIR, ".jpg");
    ASSERT_FALSE(fixtures.empty());
    ASSERT_FALSE(data.empty());
    loadEach(fixtures);
    loadEach(data);
}
