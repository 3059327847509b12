// Where a capture's frames go: numbered PNG files in a folder (png_writer.h) or one video file
// (video_writer.h). The rendering thread hands each frame to the FrameQueue (frame_queue.h),
// whose threads give it to the sink, so a sink says only how a frame is written, how many it
// can write at once, and how its output is completed.
#pragma once

#include "tools/capture/capture_options.h"
#include "tools/png/png_file.h"

#include <cstddef>
#include <memory>
#include <string>

class FrameSink {
  public:
    virtual ~FrameSink() = default;

    // How many threads may write frames at once, and how many frames may wait for them: enough
    // to keep the writers busy while the next frame renders, few enough to bound the memory.
    struct Pace {
        unsigned writers;
        std::size_t waiting;
    };
    virtual Pace pace() const = 0;

    // Writes frame `index` (from 0). With one writer the frames come in order on one thread;
    // with more, on several threads at once and in any order. False with a one-line message.
    virtual bool write(long index, const RgbImage& image, std::string* error) = 0;
    // After the last frame is written: completes the output.
    virtual bool finish(std::string* error) = 0;

    // For the closing line: where the frames went, and the encoder's name where there is one.
    virtual std::string destination() const = 0;
    virtual std::string codecName() const { return {}; }
    // A sentence for the user before the first frame renders, or nothing.
    virtual std::string note() const { return {}; }
    // A sink whose unfinished output is of no use removes it when it is destroyed, so it wants an
    // interrupt to end the capture between frames: this is what is said then. Frames written so
    // far that are worth keeping need nothing (nullptr): the process's default ending leaves them.
    virtual const char* interruptedMessage() const { return nullptr; }
};

// The sink the options name, ready for the first frame: the folder for --out, made and
// writable, or the file for --video, created with its header written. Everything that can fail
// for a reason the user can fix fails here, before anything is rendered: nullptr, with a
// one-line message.
std::unique_ptr<FrameSink> openFrameSink(const CaptureOptions& options, std::string* error);
