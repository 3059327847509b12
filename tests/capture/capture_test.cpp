// kestrune-capture as a separate process: the frames it writes, their bytes, and its errors.
#include "tests/support/golden_frame.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh scratch folder per test, removed afterwards.
class Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrune-capture-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(scratch / "locked", fs::perms::owner_all, ec);
        fs::remove_all(scratch, ec);
    }

    // Runs the tool with the data folder (when the checkout has one: without it the textures are
    // checkerboards, which is as good for these tests) and stdout and stderr caught in files, so
    // stderr is not a terminal and progress comes as plain lines.
    ToolRun capture(std::vector<std::string> args, bool withData = true) {
        std::vector<std::string> all = {KESTRUNE_CAPTURE};
        if (withData && fs::is_directory(KESTRUNE_DATA_DIR)) {
            all.insert(all.end(), {"--data", KESTRUNE_DATA_DIR});
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const fs::path outFile = scratch / "stdout.txt";
        const fs::path errFile = scratch / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        ToolRun run;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = slurp(outFile);
        run.err = slurp(errFile);
        return run;
    }

    std::string frame(const std::string& dir, int index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", index);
        return slurp(scratch / dir / name);
    }

    std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(scratch / dir, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string out(const std::string& dir) { return (scratch / dir).string(); }

    fs::path scratch;
};

TEST_F(Capture, WritesTheRequestedNumberOfFramesAtTheRequestedSize) {
    const ToolRun run = capture(
        {"--frames", "3", "--start", "2", "--size", "160x120", "--out", out("clip/nested")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn("clip/nested"),
              (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png"}));
    for (int i = 0; i < 3; ++i) {
        RgbImage image;
        ASSERT_TRUE(
            readPng((scratch / "clip/nested" / ("frame-000" + std::to_string(i) + ".png")).string(),
                    &image));
        EXPECT_EQ(image.width, 160);
        EXPECT_EQ(image.height, 120);
    }
    // The closing line gives the count and the time per frame; off a terminal the progress
    // is plain lines, without the bar's carriage returns.
    EXPECT_NE(run.out.find("3 frames written to " + out("clip/nested")), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" ms per frame"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("frame 3/3 (100%)\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
}

TEST_F(Capture, TheSameArgumentsGiveTheSameBytes) {
    const std::vector<std::string> args = {"--frames", "3", "--start", "40", "--size", "200x150"};
    auto first = args;
    first.insert(first.end(), {"--out", out("first")});
    auto second = args;
    second.insert(second.end(), {"--out", out("second")});
    ASSERT_EQ(capture(first).exitCode, 0);
    ASSERT_EQ(capture(second).exitCode, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(frame("first", i).empty());
        EXPECT_EQ(frame("first", i), frame("second", i)) << "frame " << i;
    }
    // And the frames are a moving picture, not one still repeated.
    EXPECT_NE(frame("first", 0), frame("first", 2));
}

TEST_F(Capture, StartSimulatesTheFramesItSkips) {
    // Frame 7 of a run from the start is the first frame of a run that skips six.
    ASSERT_EQ(capture({"--frames", "7", "--size", "160x120", "--out", out("whole")}).exitCode, 0);
    ASSERT_EQ(capture({"--frames", "1", "--start", "6", "--size", "160x120", "--out", out("late")})
                  .exitCode,
              0);
    EXPECT_EQ(frame("late", 0), frame("whole", 6));
    EXPECT_NE(frame("late", 0), frame("whole", 5));
}

TEST_F(Capture, ReproducesTheGoldenFrame) {
    // The GL suite's golden frame, rendered by the tool with the real data files, held to the
    // same tolerance.
    const std::string goldenPath = golden::framePath();
    if (!fs::exists(goldenPath)) {
        GTEST_SKIP() << goldenPath << " is not there";
    }
    ASSERT_TRUE(fs::is_directory(KESTRUNE_DATA_DIR));
    const ToolRun run =
        capture({"--fps", std::to_string(golden::framesPerSecond), "--start",
                 std::to_string(golden::frames - 1), "--frames", "1", "--size",
                 std::to_string(golden::width) + "x" + std::to_string(golden::height), "--out",
                 out("golden")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbImage expected;
    RgbImage captured;
    ASSERT_TRUE(readPng(goldenPath, &expected));
    ASSERT_TRUE(readPng(out("golden") + "/frame-0000.png", &captured));
    EXPECT_TRUE(golden::matchesGoldenFrame(captured, expected));
}

TEST_F(Capture, BadArgumentsGiveOneLineAndNoFrames) {
    std::ofstream(scratch / "a-file") << "not a folder";
    fs::create_directory(scratch / "locked");
    fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes through permissions, but nobody creates files in /proc.
    const std::string unwritable = geteuid() == 0 ? "/proc" : out("locked");

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--frames", "0"}, "--frames needs a whole number"},
        {{"--frames", "-2"}, "--frames needs a whole number"},
        {{"--frames", "12abc"}, "--frames needs a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--frames"}, "--frames needs a value"},
        {{"--start", "-1"}, "--start needs a whole number"},
        {{"--fps", "0"}, "--fps needs a rate"},
        {{"--fps", "2.5.1"}, "--fps needs a rate"},
        {{"--fps", "30.1234"}, "--fps needs a rate"},
        {{"--size", "640"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "0x480"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "640x480x2"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "100000x10"}, "--size needs WIDTHxHEIGHT"},
        {{"--colour", "red"}, "unknown option \"--colour\""},
        {{"frames"}, "unknown option \"frames\""},
        {{"--out", out("a-file")}, "cannot use \"" + out("a-file") + "\" as the output folder"},
        {{"--out", out("a-file") + "/below"}, "as the output folder"},
        {{"--out", unwritable}, "cannot write to the output folder \"" + unwritable + "\""},
        {{"--data", out("missing")}, "the data folder \"" + out("missing") + "\" does not exist"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        // Every case but the --out ones also names a good output folder that must stay empty.
        if (args[0] != "--out") {
            args.insert(args.begin(), {"--out", out("frames")});
        }
        const ToolRun run = capture(args, false);
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        EXPECT_NE(run.exitCode, 0) << joined;
        EXPECT_EQ(run.err.find("kestrune-capture: "), 0u) << joined << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << joined << run.err;
        EXPECT_TRUE(run.out.empty()) << joined;
        for (const auto& name : filesIn("frames")) {
            ADD_FAILURE() << joined << "left " << name;
        }
    }
}

TEST_F(Capture, AFrameThatCannotBeSavedEndsTheCaptureWithAnError) {
    // A folder where the second frame's file should go: the probe passes, that file fails.
    fs::create_directories(scratch / "clip" / "frame-0001.png");
    const ToolRun run = capture({"--frames", "5", "--size", "64x48", "--out", out("clip")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("kestrune-capture: cannot write " + out("clip") + "/frame-0001.png\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("written"), std::string::npos) << "reported as a success: " << run.out;
}

TEST_F(Capture, HelpListsEveryOption) {
    const ToolRun run = capture({"--help"}, false);
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--frames", "--fps", "--size", "--start", "--out", "--data"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

} // namespace
