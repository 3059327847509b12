// Counts the heap allocations that the calling thread makes while counting is on.
//
// allocation_counter.cpp replaces the C allocator (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign, valloc, pvalloc) and every form of the global operator new for the
// whole process, libraries included; each call still goes to the allocator underneath (the C
// library's, or the sanitizer's in the ASan build). Only calls on a thread whose counting is
// on are counted, so the driver's own worker threads are left out.
#pragma once

#include <cstddef>

namespace alloccount {

struct Counts {
    long long all = 0;  // every allocation, wherever it came from
    long long ours = 0; // those whose first caller outside the C and C++ runtime lies in this
                        // executable's own code (the core, the test and its host services)
};

// Where the allocation that a counted call saw last came from, for messages.
struct Site {
    const void* caller = nullptr; // first caller outside the C and C++ runtime
    std::size_t bytes = 0;
    bool ours = false;
    const void* enteredFrom = nullptr; // for the others: the last call in this executable
};

// Zeroes the counts and turns counting on for the calling thread.
void start();
// Turns counting off and returns what was counted since start().
Counts stop();
// The first few counted allocations since start(), oldest first; returns how many it wrote.
int firstSites(Site* sites, int capacity);

// Whether an address lies in this executable's code.
bool inThisExecutable(const void* address);

} // namespace alloccount
