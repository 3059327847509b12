// kestrune-capture's videos, read back by FFmpeg's own programs: what ffprobe finds in them,
// the .mp4's frames decoded by ffmpeg against the PNG path's, and the errors that must come
// before anything is rendered and leave no file.
#include "tests/capture/capture_fixture.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace capture_test;

// What ffprobe says of the first video stream, its frames counted by decoding them.
std::map<std::string, std::string> probe(Capture& test, const std::string& file) {
    const ToolRun run = test.runProgram(
        {FFPROBE, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,pix_fmt,avg_frame_rate,nb_read_frames", "-of",
         "default=noprint_wrappers=1", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

// Luma PSNR in dB, Y taken from each RGB picture with the BT.709 weights the videos are
// tagged with. A 4:2:0 video halves the colour, so luma is what can be held to a codec's
// tolerance; the RGB PSNR stays near 35 even for a lossless encode.
double lumaPsnr(const RgbImage& a, const RgbImage& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
        return 0;
    }
    const auto luma = [](const unsigned char* p) {
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    };
    double squares = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
        const double d = luma(&a.pixels[i]) - luma(&b.pixels[i]);
        squares += d * d;
    }
    const double mse = squares / (static_cast<double>(a.pixels.size()) / 3.0);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

RgbImage png(const fs::path& path) {
    RgbImage image;
    EXPECT_TRUE(readPng(path.string(), &image)) << path;
    return image;
}

TEST_F(Capture, VideosHoldTheCodecSizeFramesAndRateAsked) {
    struct Case {
        std::string file;
        std::vector<std::string> args;
        std::string codec;
        std::string width;
        std::string height;
        std::string frames;
        std::string rate;
    };
    const std::vector<Case> cases = {
        {"clip.mp4",
         {"--frames", "12", "--fps", "30", "--size", "320x240"},
         "h264",
         "320",
         "240",
         "12",
         "30/1"},
        // --seconds is seconds x fps frames, to the nearest: 0.5 x 29.97 is 15.
        {"clip.webm",
         {"--seconds", "0.5", "--fps", "29.97", "--size", "256x144"},
         "vp9",
         "256",
         "144",
         "15",
         "2997/100"},
        // 20 frames a second is 5 hundredths each, which a .gif holds exactly.
        {"clip.gif",
         {"--seconds", "0.5", "--fps", "20", "--size", "160x120"},
         "gif",
         "160",
         "120",
         "10",
         "20/1"},
        {"clip.mp4",
         {"--seconds", "0.2", "--fps", "60", "--size", "64x48", "--quality", "40"},
         "h264",
         "64",
         "48",
         "12",
         "60/1"},
    };
    for (const Case& c : cases) {
        fs::remove_all(scratch / "out");
        fs::create_directory(scratch / "out");
        auto args = c.args;
        args.insert(args.end(), {"--video", out("out/" + c.file)});
        const ToolRun run = capture(args);
        ASSERT_EQ(run.exitCode, 0) << c.file << run.err;
        // The file under its own name, and no temporary file beside it.
        EXPECT_EQ(filesIn("out"), std::vector<std::string>{c.file});
        EXPECT_NE(run.out.find(c.frames + " frames written to " + out("out/" + c.file)),
                  std::string::npos)
            << run.out;
        // Not a terminal: plain progress lines, no carriage return, no escape code.
        EXPECT_NE(run.err.find("frame " + c.frames + "/" + c.frames + " (100%)\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find_first_of("\r\x1b"), std::string::npos) << run.err;

        auto fields = probe(*this, out("out/" + c.file));
        EXPECT_EQ(fields["codec_name"], c.codec) << c.file;
        EXPECT_EQ(fields["width"], c.width) << c.file;
        EXPECT_EQ(fields["height"], c.height) << c.file;
        EXPECT_EQ(fields["nb_read_frames"], c.frames) << c.file;
        EXPECT_EQ(fields["avg_frame_rate"], c.rate) << c.file;
        if (c.codec != "gif") {
            EXPECT_EQ(fields["pix_fmt"], "yuv420p") << c.file;
        }
        if (c.codec == "h264") {
            // +faststart: the index before the pictures, so a browser can start playing early.
            const std::string bytes = slurp(scratch / "out" / c.file);
            EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << c.file;
        }
    }
}

TEST_F(Capture, AGifAtARateItCannotHoldSaysWhichRateItWrote) {
    // 1/30 s is no whole number of hundredths: the tool writes 3 hundredths and says so.
    const ToolRun run =
        capture({"--frames", "6", "--fps", "30", "--size", "64x48", "--video", out("clip.gif")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("kestrune-capture: a .gif counts time in hundredths of a second: it "
                           "will play at 33.33 frames a second (3 hundredths each), not 30\n"),
              std::string::npos)
        << run.err;
    auto fields = probe(*this, out("clip.gif"));
    EXPECT_EQ(fields["avg_frame_rate"], "100/3");
    EXPECT_EQ(fields["nb_read_frames"], "6");
}

TEST_F(Capture, TheMp4sFramesAreThePngPathsFramesEncoded) {
    // At the default quality; 640x480 measures about 40 and 38 dB here (320x240, with less
    // picture to spread the sparks' detail over, about 39 and 36).
    const std::vector<std::string> same = {"--start", "20", "--frames", "8",
                                           "--fps",   "30", "--size",   "640x480"};
    auto asPng = same;
    asPng.insert(asPng.end(), {"--out", out("png")});
    auto asVideo = same;
    asVideo.insert(asVideo.end(), {"--video", out("clip.mp4")});
    ASSERT_EQ(capture(asPng).exitCode, 0);
    ASSERT_EQ(capture(asVideo).exitCode, 0);

    fs::create_directory(scratch / "decoded");
    const ToolRun decode =
        runProgram({FFMPEG, "-v", "error", "-i", out("clip.mp4"), "-fps_mode", "passthrough",
                    "-start_number", "0", out("decoded/frame-%04d.png")});
    ASSERT_EQ(decode.exitCode, 0) << decode.err;
    ASSERT_EQ(filesIn("decoded").size(), 8u);

    const fs::path p = scratch / "png";
    const fs::path d = scratch / "decoded";
    const double first = lumaPsnr(png(d / "frame-0000.png"), png(p / "frame-0000.png"));
    const double last = lumaPsnr(png(d / "frame-0007.png"), png(p / "frame-0007.png"));
    std::printf("luma PSNR of the decoded frames: first %.1f dB, last %.1f dB\n", first, last);
    EXPECT_GT(first, 35.0);
    EXPECT_GT(last, 35.0);
    // The measure tells frames apart: the last frame decoded is far from the first rendered,
    // so a video shifted by a frame or two could not pass above.
    const double across = lumaPsnr(png(d / "frame-0007.png"), png(p / "frame-0000.png"));
    EXPECT_LT(across, last - 5) << "first " << first << " dB, last " << last << " dB";
}

TEST_F(Capture, VideoErrorsComeBeforeAnyRenderingAndLeaveNoFile) {
    fs::create_directory(scratch / "out");
    fs::create_directory(scratch / "out" / "folder.mp4");
    std::ofstream(scratch / "a-file") << "not a folder";
    fs::create_directory(scratch / "locked");
    fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes through permissions, but nobody creates files in /proc.
    const std::string unwritable =
        geteuid() == 0 ? "/proc/kestrune-capture-test.mp4" : out("locked/clip.mp4");

    struct Case {
        std::vector<std::string> args;
        std::string disabled; // KESTRUNE_CAPTURE_DISABLE_ENCODERS
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--video", out("out/clip.avi")},
         "",
         2,
         "--video needs a file ending in .mp4, .webm or .gif, not \"" + out("out/clip.avi") + "\""},
        {{"--video", out("out/mp4")}, "", 2, "--video needs a file ending in"},
        {{"--video", unwritable}, "", 1, "cannot write \"" + unwritable + "\": "},
        {{"--video", out("a-file/clip.mp4")}, "", 1, "cannot write \"" + out("a-file/clip.mp4")},
        {{"--video", out("out/missing/clip.gif")},
         "",
         1,
         "cannot write \"" + out("out/missing/clip.gif") + "\": No such file or directory"},
        {{"--video", out("out/folder.mp4")}, "", 1, "it is a folder"},
        {{"--video", out("out/clip.webm")},
         "libvpx-vp9",
         1,
         "cannot make \"" + out("out/clip.webm") +
             "\": the FFmpeg libraries here have no libvpx-vp9 encoder for VP9"},
        {{"--video", out("out/clip.mp4")}, "gif,libx264", 1, "no libx264 encoder for H.264"},
        {{"--video", out("out/clip.gif")}, "gif", 1, "no gif encoder for GIF"},
        {{"--video", out("out/clip.mp4"), "--out", out("out")}, "", 2, "--out is for PNG frames"},
        {{"--video", out("out/clip.gif"), "--quality", "10"}, "", 2, "--quality is for .mp4"},
        {{"--video", out("out/clip.webm"), "--size", "321x240"},
         "",
         2,
         "needs an even width and height, not 321x240"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        if (!c.disabled.empty()) {
            setenv("KESTRUNE_CAPTURE_DISABLE_ENCODERS", c.disabled.c_str(), 1);
        }
        // A case's own --size comes later and wins.
        std::vector<std::string> args = {"--frames", "3", "--size", "64x48"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = capture(args);
        unsetenv("KESTRUNE_CAPTURE_DISABLE_ENCODERS");
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << run.err;
        EXPECT_EQ(run.err.find("kestrune-capture: "), 0u) << joined << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << run.err;
        // One line and nothing else: no progress, so nothing was rendered.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << joined << run.err;
        EXPECT_TRUE(run.out.empty()) << joined;
        EXPECT_EQ(filesIn("out"), std::vector<std::string>{"folder.mp4"}) << joined;
        EXPECT_TRUE(fs::is_empty(scratch / "out" / "folder.mp4")) << joined;
    }
    EXPECT_FALSE(fs::exists("/proc/kestrune-capture-test.mp4"));
}

TEST_F(Capture, AnInterruptedVideoLeavesNoFile) {
    fs::create_directory(scratch / "out");
    const pid_t pid =
        startCapture({"--frames", "1000000", "--size", "64x48", "--video", out("out/clip.mp4")});
    ASSERT_NE(pid, 0);
    // Until the first frame is handed over, a minute at most.
    for (int i = 0; i < 600 && slurp(errFile()).find("frame 1/") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Meanwhile the video grows under a temporary name beside the one asked for.
    const auto during = filesIn("out");
    kill(pid, SIGTERM);
    const ToolRun run = finish(pid);
    ASSERT_EQ(during.size(), 1u) << run.err;
    EXPECT_EQ(during[0].rfind(".clip.mp4.part-", 0), 0u) << during[0];
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_NE(run.err.find("kestrune-capture: interrupted: no video written\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(filesIn("out").empty());
}

} // namespace
