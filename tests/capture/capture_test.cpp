// kestrune-capture as a separate process: the frames it writes, their bytes, and its errors.
#include "tests/capture/capture_fixture.h"
#include "tests/support/golden_frame.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace capture_test;

// The start offset moves the simulation but not the file numbers: with --start 2 the three files
// are still frame-0000 to frame-0002. The output path has two levels that the fixture never
// creates, so the tool must make both.
TEST_F(Capture, WritesTheRequestedNumberOfFramesAtTheRequestedSize) {
    const ToolRun run = capture(
        {"--frames", "3", "--start", "2", "--size", "160x120", "--out", out("clip/nested")});
    // A program that could not be started leaves exitCode at -1 and one killed by a signal gives
    // 128 plus the signal number, so comparing with 0 covers both.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // filesIn sorts the names, and the whole list is compared, so a stray extra file in the folder
    // fails the test as surely as a missing one.
    EXPECT_EQ(filesIn("clip/nested"),
              (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png"}));
    // The name is built from "frame-000" and one digit, which holds only while i stays below 10.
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

// Both runs share every argument except the output folder, so a difference in the PNG bytes can
// only come from the tool itself being unrepeatable.
TEST_F(Capture, TheSameArgumentsGiveTheSameBytes) {
    const std::vector<std::string> args = {"--frames", "3", "--start", "40", "--size", "200x150"};
    auto first = args;
    first.insert(first.end(), {"--out", out("first")});
    auto second = args;
    second.insert(second.end(), {"--out", out("second")});
    ASSERT_EQ(capture(first).exitCode, 0);
    ASSERT_EQ(capture(second).exitCode, 0);
    for (int i = 0; i < 3; ++i) {
        // slurp gives an empty string for a file it cannot open, so without this check two missing
        // frames would compare as equal.
        EXPECT_FALSE(frame("first", i).empty());
        EXPECT_EQ(frame("first", i), frame("second", i)) << "frame " << i;
    }
    // And the frames are a moving picture, not one still repeated.
    EXPECT_NE(frame("first", 0), frame("first", 2));
}

TEST_F(Capture, StartSimulatesTheFramesItSkips) {
    // Frame 7 of a run from the start is the first frame of a run that skips six.
    ASSERT_EQ(capture({"--frames", "7", "--size", "160x120", "--out", out("whole")}).exitCode, 0);
    // Files are numbered from 0 in each run: the first run writes indices 0 to 6, while this one
    // skips six frames and writes its only picture as index 0, to match index 6 of the other.
    ASSERT_EQ(capture({"--frames", "1", "--start", "6", "--size", "160x120", "--out", out("late")})
                  .exitCode,
              0);
    EXPECT_EQ(frame("late", 0), frame("whole", 6));
    // The neighbouring frame must differ, or the equality above would also hold for a still
    // picture and an off-by-one in the skipping would go unnoticed.
    EXPECT_NE(frame("late", 0), frame("whole", 5));
}

TEST_F(Capture, ReproducesTheGoldenFrame) {
    // The GL suite's golden frame, rendered by the tool with the real data files, held to the
    // same tolerance.
    const std::string goldenPath = golden::framePath();
    if (!fs::exists(goldenPath)) {
        GTEST_SKIP() << goldenPath << " is not there";
    }
    // startCapture silently leaves out --data when the folder is missing, and the checkerboard
    // textures would then fail the comparison in a confusing way, so the folder is required here.
    ASSERT_TRUE(fs::is_directory(KESTRUNE_DATA_DIR));
    // Skipping frames - 1 frames and writing one yields the last frame of a run of that length,
    // saved as frame-0000.png.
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
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool sees it.
    std::ofstream(scratch / "a-file") << "not a folder";
    fs::create_directory(scratch / "locked");
    // Without the owner's write bit no file can be created inside. TearDown gives the permissions
    // back before it removes the scratch folder.
    fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes through permissions, but nobody creates files in /proc.
    const std::string unwritable = geteuid() == 0 ? "/proc" : out("locked");

    // The message is matched as a substring of stderr, so a case may give only the part that
    // matters.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The 20000 second case shows the default rate at work: 20000 s at 60 frames per second is
    // 1200000 frames.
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
        {{"--seconds", "0"}, "--seconds needs a length in seconds"},
        {{"--seconds", "1.2345"}, "--seconds needs a length in seconds"},
        {{"--seconds", "20000"}, "--seconds gives 1200000 frames at this rate"},
        {{"--frames", "10", "--seconds", "1"}, "--frames and --seconds say the same thing"},
        {{"--quality", "52"}, "--quality needs a whole number from 0 (best) to 51"},
        {{"--quality", "20"}, "--quality is for .mp4 and .webm videos"},
        {{"--colour", "red"}, "unknown option \"--colour\" (see --help)"},
        {{"frames"}, "unexpected argument \"frames\" (see --help)"},
        {{"--out", out("a-file")}, "cannot use \"" + out("a-file") + "\" as the output folder"},
        {{"--out", out("a-file") + "/below"}, "as the output folder"},
        {{"--out", unwritable}, "cannot write to the output folder \"" + unwritable + "\""},
        {{"--data", out("missing")}, "the data folder \"" + out("missing") + "\" does not exist"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        // Every case but the --out ones also names a good output folder that must stay empty.
        if (args[0] != "--out") {
            // The pair goes in front so that a case such as a lone "--frames" still ends the
            // command line and has no value after it.
            args.insert(args.begin(), {"--out", out("frames")});
        }
        // No data folder is passed, so the --data case is the only one that names one.
        const ToolRun run = capture(args, false);
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        EXPECT_NE(run.exitCode, 0) << joined;
        // Position 0 means the program's name opens the output, with no progress line before it.
        EXPECT_EQ(run.err.find("kestrune-capture: "), 0u) << joined << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << joined << run.err;
        EXPECT_TRUE(run.out.empty()) << joined;
        // filesIn returns an empty list for a folder that does not exist, so a run that never
        // created it passes too.
        for (const auto& name : filesIn("frames")) {
            ADD_FAILURE() << joined << "left " << name;
        }
    }
}

TEST_F(Capture, AFrameThatCannotBeSavedEndsTheCaptureWithAnError) {
    // A folder where the second frame's file should go: the probe passes, that file fails.
    fs::create_directories(scratch / "clip" / "frame-0001.png");
    // Index 0 can be saved and index 1 cannot, so the failure comes in the middle of the run,
    // after the arguments have been accepted.
    const ToolRun run = capture({"--frames", "5", "--size", "64x48", "--out", out("clip")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("kestrune-capture: cannot write " + out("clip") + "/frame-0001.png\n"),
              std::string::npos)
        << run.err;
    // The closing line of a successful run contains "written", so its absence shows the tool
    // stopped before reporting success.
    EXPECT_EQ(run.out.find("written"), std::string::npos) << "reported as a success: " << run.out;
}

TEST_F(Capture, HelpListsEveryOption) {
    const ToolRun run = capture({"--help"}, false);
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--frames", "--seconds", "--fps", "--size", "--start", "--out",
                               "--video", "--quality", "--data"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

} // namespace
