// kestrune-capture: the effect rendered offscreen, frame by frame, into numbered PNG files or
// one video (tools/capture/frame_sink.h).
//
// The real core runs on the headless EGL context exactly as a windowed host drives it, except
// that the frame clock is fed whole multiples of a fixed step instead of a performance counter:
// so a capture is independent of how fast the machine is, and the same options give the same
// bytes. The host services are the silent ones (host/headless/); no window is ever opened.
#include "core/data_files.h"
#include "host/data_folder.h"
#include "host/headless/headless_context.h"
#include "host/host_kit.h"
#include "scene/scene.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_progress.h"
#include "tools/capture/frame_queue.h"
#include "tools/capture/frame_sink.h"
#include "tools/png/png_file.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Set by an interrupt or a termination request, so that a capture whose sink removes its
// unfinished output (a video) stops between frames rather than leaving that output behind.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

constexpr const char* programName = "kestrune-capture";

int fail(const std::string& message, int code) {
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return code;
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

    // Opened before the change to the data folder below, which a relative output path is not
    // relative to.
    const std::unique_ptr<FrameSink> sink = openFrameSink(options, &error);
    if (sink == nullptr) {
        return fail(error, 1);
    }
    if (!sink->note().empty()) {
        std::fprintf(stderr, "%s: %s\n", programName, sink->note().c_str());
    }
    if (sink->interruptedMessage() != nullptr) {
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
    }

    if (options.dataDirGiven) {
        std::error_code ec;
        if (!fs::is_directory(options.dataDir, ec)) {
            return fail("the data folder \"" + options.dataDir + "\" does not exist", 1);
        }
    }
    DataFolderSearch search;
    if (options.dataDirGiven) {
        search.given = options.dataDir.c_str();
    }
    search.fromProgram = KESTRUNE_DATA_FROM_PROGRAM;
    search.sourceFromProgram = KESTRUNE_SOURCE_DATA_FROM_PROGRAM;
    const fs::path dataDir = findDataFolder(search);
    if (!options.dataDirGiven && dataDir != fs::current_path()) {
        std::fprintf(stderr, "%s: using the data files in %s\n", programName, dataDir.c_str());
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
    // Ends before the sink, so no writer is still at it when the sink goes.
    FrameQueue queue(*sink);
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
        advanceFrameClock(frame * options.rateScale, FrameClock{options.rateCounts, 0});
        renderFrame();
        if (!written) {
            continue;
        }
        const long index = frame - options.start - 1;
        RgbImage image{context.width(), context.height(), context.readPixels()};
        renderTime += std::chrono::steady_clock::now() - began;
        if (!queue.add(index, std::move(image))) {
            break;
        }
        progress.update(index + 1);
        if (stopRequested != 0) {
            progress.finish();
            return fail(sink->interruptedMessage(), 130);
        }
    }
    const bool saved = queue.finish(&error);
    const auto wallTime = std::chrono::steady_clock::now() - firstWritten;
    progress.finish();
    if (!saved) {
        return fail(error, 1);
    }
    shutdownScene();

    const auto perFrame = [&](std::chrono::steady_clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() /
               static_cast<double>(options.frames);
    };
    const std::string kind = sink->codecName().empty() ? "" : sink->codecName() + ", ";
    std::printf("%ld %s written to %s (%dx%d, %s%s): %.1f ms per frame, %.1f of it rendering\n",
                options.frames, options.frames == 1 ? "frame" : "frames",
                sink->destination().c_str(), options.width, options.height, kind.c_str(),
                context.renderer().c_str(), perFrame(wallTime), perFrame(renderTime));
    return 0;
}
