// One video file from the rendered frames, encoded by FFmpeg's libraries on a worker thread.
//
// open() does everything that can fail for a reason the user can fix before a single frame is
// rendered: the encoder is looked up and opened, the file created and its header written. The
// file is written under a temporary name in the destination's folder and renamed over the
// destination only when the last frame is in, so a failed or interrupted capture leaves
// nothing behind and never a half-written clip under the name the user asked for.
#pragma once

#include "tools/capture/capture_options.h"
#include "tools/png/png_file.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct VideoSettings {
    CaptureFormat format = CaptureFormat::Mp4;
    int width = 0;
    int height = 0;
    long rateCounts = 0; // frames per second as rateCounts / rateScale
    long rateScale = 1;
    int quality = 23; // .mp4 and .webm only
};

class VideoWriter {
  public:
    VideoWriter();
    // Removes the temporary file unless finish() succeeded.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Prepares path for the frames. False with a one-line message when it cannot be written.
    bool open(const std::string& path, const VideoSettings& settings, std::string* error);
    // What a .gif can hold of the rate: its delays are whole hundredths of a second.
    // Empty when the rate is kept, otherwise a sentence naming the rate written.
    std::string rateNote() const { return note; }
    // The encoder's name, for the closing line.
    std::string codecName() const;

    // Hands a frame to the encoder; waits while a few are already waiting, so memory stays
    // bounded. False once encoding has failed (finish() gives the message).
    bool add(RgbImage image);
    // Encodes what is queued, completes the file and gives it its name.
    bool finish(std::string* error);

  private:
    struct Encoder;
    void work();

    std::unique_ptr<Encoder> encoder;
    std::string note;
    std::string finalPath;
    std::string partPath;
    bool renamed = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RgbImage> queue;
    bool ending = false;
    std::string failure;
    std::thread worker;
};

// The encoders that the environment variable KESTRUNE_CAPTURE_DISABLE_ENCODERS names
// (a comma-separated list, such as "libvpx-vp9") are treated as missing from the library.
// It exists for the tests, which need a machine whose FFmpeg lacks an encoder.
bool encoderDisabledForTests(const char* name);
