// kestrune-capture: the effect rendered offscreen, frame by frame, into numbered PNG files or
// one video (tools/capture/video_writer.h).
//
// The real core runs on the headless EGL context exactly as a windowed host drives it, except
// that the frame clock is fed whole multiples of a fixed step instead of a performance counter:
// so a capture is independent of how fast the machine is, and the same options give the same
// bytes. The host services are the silent ones (host/headless/); no window is ever opened.
#include "host/data_folder.h"
#include "host/headless/headless_context.h"
#include "host/host_logic.h"
#include "scene/scene.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_progress.h"
#include "tools/capture/frame_writer.h"
#include "tools/capture/video_writer.h"
#include "tools/png/png_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Set by an interrupt or a termination request, so that a video capture stops between frames
// and removes its unfinished file rather than leaving it behind.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

constexpr const char* programName = "kestrune-capture";
constexpr const char* textureFiles[] = {"metal2.jpg", "envmap.jpg", "lens.jpg"};

int fail(const std::string& message, int code) {
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return code;
}

// Creates the folder if needed and proves that a file can be made in it, so that a bad --out is
// reported before the scene is set up and the first frame rendered.
bool prepareOutDir(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        *error = "cannot use \"" + dir.string() + "\" as the output folder" +
                 (ec ? ": " + ec.message() : ": it is not a folder");
        return false;
    }
    const fs::path probe = dir / (".kestrune-capture-probe-" + std::to_string(getpid()));
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        *error =
            "cannot write to the output folder \"" + dir.string() + "\": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    fs::remove(probe, ec);
    return true;
}

int texturesIn(const fs::path& dir) {
    int count = 0;
    for (const char* name : textureFiles) {
        std::error_code ec;
        count += fs::is_regular_file(dir / name, ec) ? 1 : 0;
    }
    return count;
}

// The current folder, unless it holds none of the data files and the installed data folder
// beside this program does: then an installed tool works from any folder.
fs::path defaultDataDir() {
    const fs::path current = fs::current_path();
    if (texturesIn(current) > 0) {
        return current;
    }
    const fs::path installed = folderBesideProgram(KESTRUNE_DATA_FROM_BIN);
    return !installed.empty() && texturesIn(installed) > 0 ? installed : current;
}

// frame-0000.png on: four digits, more when the count needs them, so names sort in order.
std::string frameName(long index, long total) {
    std::string number = std::to_string(index);
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(total - 1).size());
    number.insert(0, digits - std::min(digits, number.size()), '0');
    return "frame-" + number + ".png";
}

} // namespace

int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(argc, argv, &options, &error)) {
        return fail(error, 2);
    }
    if (options.help || options.version) {
        std::fputs(options.help ? captureUsage() : captureVersion(), stdout);
        return 0;
    }

    // Resolved before the change to the data folder below.
    const bool video = options.format != CaptureFormat::PngFrames;
    const fs::path outDir =
        fs::absolute(video ? options.videoPath : options.outDir).lexically_normal();
    VideoWriter videoWriter;
    if (video) {
        VideoSettings settings;
        settings.format = options.format;
        settings.width = options.width;
        settings.height = options.height;
        settings.rateCounts = options.rateCounts;
        settings.rateScale = options.rateScale;
        settings.quality = options.quality;
        if (!videoWriter.open(options.videoPath, settings, &error)) {
            return fail(error, 1);
        }
        if (!videoWriter.rateNote().empty()) {
            std::fprintf(stderr, "%s: %s\n", programName, videoWriter.rateNote().c_str());
        }
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
    } else if (!prepareOutDir(outDir, &error)) {
        return fail(error, 1);
    }

    fs::path dataDir;
    if (options.dataDirGiven) {
        std::error_code ec;
        if (!fs::is_directory(options.dataDir, ec)) {
            return fail("the data folder \"" + options.dataDir + "\" does not exist", 1);
        }
        dataDir = fs::absolute(options.dataDir).lexically_normal();
    } else {
        dataDir = defaultDataDir();
        if (dataDir != fs::current_path()) {
            std::fprintf(stderr, "%s: using the data files in %s\n", programName, dataDir.c_str());
        }
    }
    for (const char* name : textureFiles) {
        if (!fs::is_regular_file(dataDir / name)) {
            std::fprintf(stderr, "%s: warning: no %s in %s, its texture will be a checkerboard\n",
                         programName, name, dataDir.c_str());
        }
    }

    HeadlessContext context;
    if (!context.open(options.width, options.height)) {
        return fail("no offscreen OpenGL context: " + context.error(), 1);
    }
    // The core opens its files by bare name, as the windowed program does from its folder.
    std::error_code ec;
    fs::current_path(dataDir, ec);
    if (ec) {
        return fail("cannot enter the data folder \"" + dataDir.string() + "\": " + ec.message(),
                    1);
    }

    windowWidth = options.width;
    windowHeight = options.height;
    initScene();

    CaptureProgress progress(options.frames, isatty(STDERR_FILENO) != 0);
    // The main thread renders; the rest of the machine, a few threads at most, encodes.
    FrameWriter writer(std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1);
    const long last = options.start + options.frames;
    std::chrono::steady_clock::time_point firstWritten;
    std::chrono::steady_clock::duration renderTime{};
    for (long frame = 1; frame <= last; ++frame) {
        const bool written = frame > options.start;
        const auto began = std::chrono::steady_clock::now();
        if (frame == options.start + 1) {
            firstWritten = began;
        }
        // Frame n is shown at n steps of 1/F s: counter n x scale at a frequency of F x scale.
        advanceFrameClock(frame * options.rateScale, 0, options.rateCounts);
        renderFrame();
        if (!written) {
            continue;
        }
        const long index = frame - options.start - 1;
        RgbImage image{context.width(), context.height(), context.readPixels()};
        renderTime += std::chrono::steady_clock::now() - began;
        if (video ? !videoWriter.add(std::move(image))
                  : !writer.save((outDir / frameName(index, options.frames)).string(),
                                 std::move(image))) {
            break;
        }
        progress.update(index + 1);
        if (video && stopRequested != 0) {
            progress.finish();
            return fail("interrupted: no video written", 130);
        }
    }
    const bool saved = video ? videoWriter.finish(&error) : writer.finish();
    const auto wallTime = std::chrono::steady_clock::now() - firstWritten;
    progress.finish();
    if (!saved) {
        return fail(video ? error : "cannot write " + writer.failedPath(), 1);
    }
    shutdownScene();

    const auto perFrame = [&](std::chrono::steady_clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() /
               static_cast<double>(options.frames);
    };
    const std::string kind = video ? videoWriter.codecName() + ", " : "";
    std::printf("%ld %s written to %s (%dx%d, %s%s): %.1f ms per frame, %.1f of it rendering\n",
                options.frames, options.frames == 1 ? "frame" : "frames", outDir.c_str(),
                options.width, options.height, kind.c_str(), context.renderer().c_str(),
                perFrame(wallTime), perFrame(renderTime));
    return 0;
}
