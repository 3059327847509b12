// Every input the fuzzers have ever failed on (tests/fuzz/regressions/) and every seed they
// start from (the JPEG fixtures and the data files), through the JPEG layer and Texture::load
// on a real Mesa context: no crash, no sanitizer report, and a sound texture. The fuzz build
// finds new faults; this keeps the old ones fixed in the ordinary builds.
#include "host/headless/headless_context.h"
#include "tests/support/load_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Input {
    std::string group; // which directory it comes from, for the test's name
    std::string path;
};

void PrintTo(const Input& input, std::ostream* out) {
    *out << input.path;
}

// The regular files of a directory but its README, sorted so that the tests keep their order;
// only those with the given extension when there is one.
std::vector<Input> filesIn(const char* group, const std::string& directory, const char* extension) {
    std::vector<Input> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file() && path.filename() != "README.md" &&
            (extension == nullptr || path.extension() == extension)) {
            inputs.push_back({group, path.string()});
        }
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const Input& a, const Input& b) { return a.path < b.path; });
    return inputs;
}

std::vector<Input> allInputs() {
    std::vector<Input> inputs = filesIn("regression", KESTRUNE_FUZZ_REGRESSION_DIR, nullptr);
    for (auto&& more : {filesIn("fixture", std::string(KESTRUNE_TEST_DATA_DIR) + "/jpeg", ".jpg"),
                        filesIn("data", KESTRUNE_DATA_DIR, ".jpg")}) {
        inputs.insert(inputs.end(), more.begin(), more.end());
    }
    return inputs;
}

class FuzzRegression : public ::testing::TestWithParam<Input> {
  protected:
    void SetUp() override { ASSERT_TRUE(context.open(16, 16)) << context.error(); }
    HeadlessContext context;
};

} // namespace

TEST_P(FuzzRegression, LoadsSoundly) {
    const std::string& path = GetParam().path;
    const LayerResult layer = decodeAsTheLoaderDoes(path.c_str());
    EXPECT_EQ(checkTextureLoad(path.c_str(), layer), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(allInputs()),
                         [](const ::testing::TestParamInfo<Input>& param) {
                             std::string name =
                                 param.param.group + "_" +
                                 std::filesystem::path(param.param.path).filename().string();
                             for (char& ch : name) {
                                 const bool alphanumeric = (ch >= 'a' && ch <= 'z') ||
                                                           (ch >= 'A' && ch <= 'Z') ||
                                                           (ch >= '0' && ch <= '9');
                                 if (!alphanumeric) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });
