/*
 * Picks the sink from the format and opens it before handing it over, so a caller gets either a
 * ready sink or nullptr with the message that open left.
 */
#include "tools/capture/frame_sink.h"

#include "tools/capture/png_writer.h"
#include "tools/capture/video_writer.h"

#include <filesystem>

namespace fs = std::filesystem;

std::unique_ptr<FrameSink> openFrameSink(const CaptureOptions& options, std::string* error) {
    if (options.format == CaptureFormat::PngFrames) {
        auto frames = std::make_unique<PngWriter>();
        // Made absolute now, because the capture changes its working directory before the frames
        // are written.
        if (!frames->open(fs::absolute(options.outDir).lexically_normal(), options.frames, error)) {
            return nullptr;
        }
        return frames;
    }
    VideoSettings settings;
    settings.format = options.format;
    settings.width = options.width;
    settings.height = options.height;
    settings.rateCounts = options.rateCounts;
    settings.rateScale = options.rateScale;
    settings.quality = options.quality;
    auto video = std::make_unique<VideoWriter>();
    if (!video->open(options.videoPath, settings, error)) {
        return nullptr;
    }
    return video;
}
