/*
 * Passes frames from one producer to the writer threads under a single mutex. The producer, the
 * idle writers and finish all wait on one condition variable for different things, so changes are
 * announced with notify_all. The sink must outlive the queue, whose destructor joins the threads.
 */
#include "tools/capture/frame_queue.h"

#include <algorithm>

FrameQueue::FrameQueue(FrameSink& to) : sink(to) {
    const FrameSink::Pace pace = to.pace();
    // At least one slot and one writer, or add would wait forever.
    limit = std::max<std::size_t>(1, pace.waiting);
    for (unsigned i = 0; i < std::max(1u, pace.writers); ++i) {
        threads.emplace_back([this] { work(); });
    }
}

FrameQueue::~FrameQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // A writer leaves only once the queue is empty, so clearing it skips the remaining frames.
        queue.clear();
    }
    changed.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

bool FrameQueue::add(long index, RgbImage image) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return queue.size() < limit || failed; });
    if (failed) {
        return false;
    }
    queue.push_back({index, std::move(image)});
    changed.notify_all();
    return true;
}

bool FrameQueue::finish(std::string* error) {
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return (queue.empty() && busy == 0) || failed; });
        if (failed) {
            *error = failure;
            return false;
        }
    }
    // Every writer is idle and no frame can come: the sink is the main thread's alone.
    return sink.finish(error);
}

void FrameQueue::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !queue.empty() || stopping; });
        if (queue.empty()) {
            return;
        }
        Frame frame = std::move(queue.front());
        queue.pop_front();
        // Raised under the same lock as the pop, so finish cannot mistake a frame in hand for
        // completed work.
        ++busy;
        changed.notify_all();
        lock.unlock();
        std::string error;
        const bool written = sink.write(frame.index, frame.image, &error);
        lock.lock();
        --busy;
        // Only the first failure's message is kept.
        if (!written && !failed) {
            failed = true;
            failure = error;
            queue.clear();
        }
        changed.notify_all();
    }
}
