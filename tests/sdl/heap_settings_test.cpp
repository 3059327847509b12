// The native program's heap settings, seen through the program break: blocks the size of the
// driver's larger per-frame ones come from the heap rather than from mappings of their own, and
// freeing many of them keeps the heap instead of shrinking it. Only glibc's heap has these
// settings; a sanitizer's heap has its own rules.
#include "host/heap_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_OWN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_OWN_HEAP 1
#endif
#endif
#if defined(__GLIBC__) && !defined(KESTRUNE_OWN_HEAP)
#define KESTRUNE_GLIBC_HEAP 1
#endif

#ifdef KESTRUNE_GLIBC_HEAP
namespace {

struct HeapOutcome {
    bool allInHeap = true; // every block below the program break, none mapped on its own
    bool heapKept = true;  // the break did not move back down when they were freed
};

std::uintptr_t programBreak() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// Six blocks of 3 MiB, above glibc's default mmap threshold (128 KiB) and together above its
// largest self-adjusted trim threshold for such blocks (6 MiB), taken and then all freed.
HeapOutcome takeAndFreeBlocks() {
    constexpr std::size_t blockSize = std::size_t{3} << 20;
    constexpr int blockCount = 6;
    void* blocks[blockCount] = {};
    for (void*& block : blocks) {
        block = std::malloc(blockSize);
        if (block != nullptr) {
            *static_cast<volatile char*>(block) = 1; // used, so the pair cannot be left out
        }
    }
    HeapOutcome outcome;
    const std::uintptr_t grown = programBreak();
    for (void* block : blocks) {
        outcome.allInHeap = outcome.allInHeap && block != nullptr &&
                            reinterpret_cast<std::uintptr_t>(block) < grown;
    }
    for (void* block : blocks) {
        std::free(block);
    }
    outcome.heapKept = programBreak() == grown;
    return outcome;
}

} // namespace
#endif

TEST(HeapSettings, FrameSizedBlocksComeFromTheHeapAndStayAfterFree) {
#ifndef KESTRUNE_GLIBC_HEAP
    GTEST_SKIP() << "not glibc's heap";
#else
    // First, in a child with glibc's defaults, that the check tells the two heaps apart: there
    // the same blocks are mapped on their own.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        _exit(takeAndFreeBlocks().allInHeap ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "with the defaults the blocks came from the heap too";

    applyHeapSettings();
    const HeapOutcome outcome = takeAndFreeBlocks();
    EXPECT_TRUE(outcome.allInHeap) << "blocks of 3 MiB were mapped on their own";
    EXPECT_TRUE(outcome.heapKept) << "freeing 18 MiB shrank the heap";
#endif
}
