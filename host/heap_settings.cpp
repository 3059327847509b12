// Software Mesa builds each frame's command lists in blocks of 64 KiB and 16 bytes taken from
// the C heap on the main thread, about 200 of them a frame (up to 15.9 MB allocated in one
// frame), and frees them once the frame is drawn; every few frames it also takes one block of
// 512 KiB and, more rarely, one of 1 MiB (48 bytes more each). Those are the largest requests
// seen in the steady state (counted per swap with a malloc-counting preload under Xvfb).
//
// glibc's defaults adjust themselves while the program runs: the mmap threshold starts at
// 128 KiB, and each time a block above it, mapped on its own, is freed, the threshold rises to
// that block's size and the trim threshold to twice that. Where the two end up, and when,
// depends on the order in which the driver happens to free its blocks, so it differs from
// launch to launch. In most launches the trim threshold stays at a few MiB for a long while,
// below one frame's worth of blocks: the heap top is then given back with brk at the end of
// nearly every frame and taken again, page by freshly zeroed page, in the next (thousands of
// brk calls and tens of thousands of page faults a second, and a lower frame rate;
// bench/heap_launches.sh shows it).
//
// Both values are fixed here, which also turns the self-adjustment off:
// - the mmap threshold at 4 MiB, four times the largest per-frame request, so that all of a
//   frame's blocks come from the heap and its free lists, while anything larger is still
//   mapped on its own and returned whole when freed;
// - the trim threshold at 32 MiB, twice the most one frame was seen to allocate, so the top of
//   the heap is kept however a frame's blocks happen to be freed together. A 2 MiB threshold
//   still let some launches trim every frame; 8 MiB did not in the runs tried. At most that
//   much free memory stays with the program; in practice its resident size after 20 s was the
//   same with and without the settings (107 MB).
#include "host/heap_settings.h"

// Any of the C library's headers defines __GLIBC__ (through <features.h>); it must come before
// the test of it, or the settings are silently compiled out.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

void applyHeapSettings() {
#ifdef __GLIBC__
    constexpr int mmapThreshold = 4 * 1024 * 1024;
    constexpr int trimThreshold = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
#endif
}
