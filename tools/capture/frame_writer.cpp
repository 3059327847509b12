/*
 * Passes frames from save() through a bounded queue to worker threads that write them. One mutex
 * guards the queue, the busy count, the stop flag and the first failed path, and one condition
 * variable announces their changes. After a failure, save() and finish() return false for good.
 */
#include "tools/capture/frame_writer.h"

#include <algorithm>

FrameWriter::FrameWriter(unsigned workers) : limit(2 * std::max(1u, workers)) {
    for (unsigned i = 0; i < std::max(1u, workers); ++i) {
        threads.emplace_back([this] { work(); });
    }
}

FrameWriter::~FrameWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

bool FrameWriter::save(std::string path, RgbImage image) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return queue.size() < limit || !failure.empty(); });
    if (!failure.empty()) {
        return false;
    }
    queue.push_back({std::move(path), std::move(image)});
    changed.notify_all();
    return true;
}

bool FrameWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return (queue.empty() && busy == 0) || !failure.empty(); });
    return failure.empty();
}

std::string FrameWriter::failedPath() {
    std::lock_guard<std::mutex> lock(mutex);
    return failure;
}

void FrameWriter::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !queue.empty() || stopping; });
        // Stopping ends a worker only once the queue is empty, so the destructor still lets
        // waiting frames be written.
        if (queue.empty()) {
            return;
        }
        Job job = std::move(queue.front());
        queue.pop_front();
        ++busy;
        changed.notify_all();
        // Encoding runs unlocked so that workers overlap; busy already counts this job, so
        // finish() does not take an empty queue for finished work.
        lock.unlock();
        const bool written = writePng(job.path, job.image);
        lock.lock();
        --busy;
        if (!written && failure.empty()) {
            failure = job.path;
            queue.clear(); // the capture ends at the first file it cannot write
        }
        changed.notify_all();
    }
}
