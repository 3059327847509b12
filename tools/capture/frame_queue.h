// The frames between the rendering thread and a sink: one bounded queue, emptied by the sink's
// writer threads while the next frames render.
//
// Writing a frame can take longer than rendering it (deflating a 640x480 PNG takes about ten
// times as long as llvmpipe's rendering), so the main thread only renders and queues. A PNG
// file's bytes depend only on its pixels, so several threads may write them in any order; an
// encoder takes its frames in order, on one.
#pragma once

#include "tools/capture/frame_sink.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameQueue {
  public:
    explicit FrameQueue(FrameSink& to);
    // Drops the frames not yet written and waits for those being written.
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Queues frame `index`; waits while enough frames are already waiting, so memory stays
    // bounded. False once a frame could not be written (finish() gives the message).
    bool add(long index, RgbImage image);
    // Waits until every queued frame is written, then completes the sink's output. The capture
    // ends at the first frame that cannot be written: false with its message.
    bool finish(std::string* error);

  private:
    struct Frame {
        long index;
        RgbImage image;
    };
    void work();

    FrameSink& sink;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Frame> queue;
    std::size_t busy = 0;
    std::size_t limit;
    bool stopping = false;
    bool failed = false;
    std::string failure;
    std::vector<std::thread> threads;
};
