// Saves frames as PNG files on a few worker threads while the next frames render.
//
// Encoding a 640x480 frame takes about ten times as long as rendering it on llvmpipe, so one
// thread would spend most of a capture in zlib. Each file's bytes depend only on its pixels, so
// the order in which the workers finish changes nothing in the output.
#pragma once

#include "tools/png/png_file.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameWriter {
  public:
    explicit FrameWriter(unsigned workers);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues a frame; waits while enough frames are already waiting, so memory stays bounded.
    // Returns false once a file could not be written (failedPath() names it).
    bool save(std::string path, RgbImage image);
    // Waits until every queued frame is written. False if any failed.
    bool finish();
    std::string failedPath();

  private:
    struct Job {
        std::string path;
        RgbImage image;
    };
    void work();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::size_t busy = 0;
    std::size_t limit;
    bool stopping = false;
    std::string failure;
    std::vector<std::thread> threads;
};
