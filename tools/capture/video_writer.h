// One video file from the rendered frames, encoded by FFmpeg's libraries.
//
// open() does everything that can fail for a reason the user can fix before a single frame is
// rendered: the encoder is looked up and opened, the file created and its header written. The
// file is written under a temporary name in the destination's folder and renamed over the
// destination only when the last frame is in, so a failed or interrupted capture leaves
// nothing behind and never a half-written clip under the name the user asked for.
#pragma once

#include "tools/capture/capture_options.h"
#include "tools/capture/frame_sink.h"

#include <memory>
#include <string>

struct VideoSettings {
    CaptureFormat format = CaptureFormat::Mp4;
    int width = 0;
    int height = 0;
    long rateCounts = 0; // frames per second as rateCounts / rateScale
    long rateScale = 1;
    int quality = 23; // .mp4 and .webm only
};

class VideoWriter : public FrameSink {
  public:
    VideoWriter();
    // Removes the temporary file unless finish() succeeded.
    ~VideoWriter() override;
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Prepares path for the frames. False with a one-line message when it cannot be written.
    bool open(const std::string& path, const VideoSettings& settings, std::string* error);

    // An encoder takes its frames in order, so one thread writes; the few frames waiting ride
    // out its uneven pace (x264 takes a long while over some frames), and even at 4K they hold
    // well under 200 MB.
    Pace pace() const override { return {1, 6}; }
    bool write(long index, const RgbImage& image, std::string* error) override;
    // Encodes what the encoder still holds, completes the file and gives it its name.
    bool finish(std::string* error) override;

    std::string destination() const override { return finalPath; }
    std::string codecName() const override;
    // What a .gif can hold of the rate: its delays are whole hundredths of a second.
    // Empty when the rate is kept, otherwise a sentence naming the rate written.
    std::string note() const override { return rateNote; }
    // A clip without its end is of no use: it is removed.
    const char* interruptedMessage() const override { return "interrupted: no video written"; }

  private:
    struct Encoder;

    std::unique_ptr<Encoder> encoder;
    std::string rateNote;
    std::string finalPath;
    std::string partPath; // set once the temporary file exists
    bool renamed = false;
};

// The encoders that the environment variable KESTRUNE_CAPTURE_DISABLE_ENCODERS names
// (a comma-separated list, such as "libvpx-vp9") are treated as missing from the library.
// It exists for the tests, which need a machine whose FFmpeg lacks an encoder.
bool encoderDisabledForTests(const char* name);
