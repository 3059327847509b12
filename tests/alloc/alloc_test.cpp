// No heap allocation per frame: a thousand renderFrame calls on the real headless context, after
// the first, counted by the replaced allocator (allocation_counter.h).
//
// The first tests show that the counter sees what it must: each kind of allocation once, made
// here or from inside the runtime on our behalf, and nothing from another thread.
#include "core/host.h"
#include "core/opengl.h"
#include "host/headless/headless_context.h"
#include "scene/scene.h"
#include "tests/alloc/allocation_counter.h"
#include "tests/alloc/caption_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where the allocations escape to, so that the compiler cannot drop them as unused.
void* volatile sink = nullptr;

alignas(std::runtime_error) unsigned char errorStore[sizeof(std::runtime_error)];
const char* const longText = "a message long enough for a heap block of its own, well past any "
                             "small-string buffer";

struct alignas(64) Wide {
    unsigned char bytes[64];
};

std::string describe(const alloccount::Site* sites, int n) {
    std::ostringstream out;
    for (int i = 0; i < n; ++i) {
        Dl_info info{};
        const bool known = dladdr(sites[i].caller, &info) != 0;
        out << "  " << sites[i].bytes << " bytes from " << sites[i].caller << " ("
            << (known && info.dli_fname != nullptr ? info.dli_fname : "?") << ", "
            << (known && info.dli_sname != nullptr ? info.dli_sname : "?") << ")"
            << (sites[i].ours ? " ours" : "");
        if (sites[i].enteredFrom != nullptr) {
            Dl_info from{};
            dladdr(sites[i].enteredFrom, &from);
            out << " entered from " << (from.dli_sname != nullptr ? from.dli_sname : "?") << "+"
                << (static_cast<const char*>(sites[i].enteredFrom) -
                    static_cast<const char*>(from.dli_saddr));
        }
        out << "\n";
    }
    return out.str();
}

std::string firstSites() {
    alloccount::Site sites[16];
    return describe(sites, alloccount::firstSites(sites, 16));
}

struct Allocation {
    const char* name;
    void (*allocate)(); // one allocation, left in sink
    void (*release)();
};

// clang-format off
const Allocation allocations[] = {
    {"malloc", [] { sink = std::malloc(24); }, [] { std::free(sink); }},
    {"calloc", [] { sink = std::calloc(3, 8); }, [] { std::free(sink); }},
    {"realloc", [] { sink = std::realloc(nullptr, 40); }, [] { std::free(sink); }},
    {"aligned_alloc", [] { sink = aligned_alloc(64, 128); }, [] { std::free(sink); }},
    {"posix_memalign", [] { void* p = nullptr; EXPECT_EQ(posix_memalign(&p, 64, 32), 0); sink = p; },
     [] { std::free(sink); }},
    {"memalign", [] { sink = memalign(64, 32); }, [] { std::free(sink); }},
    {"valloc", [] { sink = valloc(32); }, [] { std::free(sink); }},
    {"pvalloc", [] { sink = pvalloc(32); }, [] { std::free(sink); }},
    {"new", [] { sink = new int(7); }, [] { delete static_cast<int*>(sink); }},
    {"new[]", [] { sink = new int[9]; }, [] { delete[] static_cast<int*>(sink); }},
    {"new nothrow", [] { sink = new (std::nothrow) int(7); }, [] { delete static_cast<int*>(sink); }},
    {"new[] nothrow", [] { sink = new (std::nothrow) int[9]; },
     [] { delete[] static_cast<int*>(sink); }},
    {"aligned new", [] { sink = new Wide; }, [] { delete static_cast<Wide*>(sink); }},
    {"aligned new[]", [] { sink = new Wide[2]; }, [] { delete[] static_cast<Wide*>(sink); }},
    {"aligned new nothrow", [] { sink = new (std::nothrow) Wide; },
     [] { delete static_cast<Wide*>(sink); }},
    {"aligned new[] nothrow", [] { sink = new (std::nothrow) Wide[2]; },
     [] { delete[] static_cast<Wide*>(sink); }},
    {"operator new called", [] { sink = ::operator new(16); }, [] { ::operator delete(sink); }},
    // Made inside libstdc++ (the exception's message) or the C library on our behalf: ours all
    // the same.
    {"inside libstdc++", [] { sink = new (errorStore) std::runtime_error(longText); },
     [] { static_cast<std::runtime_error*>(sink)->~runtime_error(); }},
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer's own strdup and reallocarray allocate inside its runtime, past every
    // replaced function: in that build these two are not seen.
    {"strdup", [] { sink = strdup("Kestrune"); }, [] { std::free(sink); }},
    {"reallocarray", [] { sink = reallocarray(nullptr, 4, 8); }, [] { std::free(sink); }},
#endif
};
// clang-format on

} // namespace

TEST(AllocationCounter, CountsEachKindOfAllocationOnceAndAsOurs) {
    for (const Allocation& a : allocations) {
        alloccount::start();
        a.allocate();
        const alloccount::Counts counts = alloccount::stop();
        a.release();
        EXPECT_EQ(counts.all, 1) << a.name << "\n" << firstSites();
        EXPECT_EQ(counts.ours, 1) << a.name << "\n" << firstSites();
    }
}

TEST(AllocationCounter, CountsNothingOfAnotherThreadOrAfterStop) {
    std::atomic<int> phase{0};
    std::thread other([&phase] {
        while (phase.load() != 1) {
        }
        sink = std::malloc(32);
        std::free(sink);
        sink = new int(3);
        delete static_cast<int*>(sink);
        phase.store(2);
    });
    alloccount::start();
    phase.store(1);
    while (phase.load() != 2) {
    }
    const alloccount::Counts counts = alloccount::stop();
    other.join();
    EXPECT_EQ(counts.all, 0) << firstSites();

    sink = std::malloc(8); // counting is off
    std::free(sink);
    alloccount::start();
    EXPECT_EQ(alloccount::stop().all, 0);
}

TEST(AllocationCounter, TellsMesaFromUs) {
    HeadlessContext context;
    ASSERT_TRUE(context.open(64, 64)) << context.error();
    // A display list's storage is Mesa's own.
    alloccount::start();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    for (int i = 0; i < 1000; ++i) {
        glVertex3f(0.0f, 0.0f, 0.0f);
    }
    glEndList();
    const alloccount::Counts counts = alloccount::stop();
    glDeleteLists(list, 1);
    EXPECT_GT(counts.all, 0);
    EXPECT_EQ(counts.ours, 0) << firstSites();
}

TEST(RenderFrame, AThousandFramesAfterTheFirstAllocateNothingInOurCode) {
    ASSERT_EQ(chdir(KESTRUNE_DATA_DIR), 0) << KESTRUNE_DATA_DIR;
    HeadlessContext context;
    ASSERT_TRUE(context.open(640, 480)) << context.error();
    windowWidth = 640;
    windowHeight = 480;
    ASSERT_TRUE(initScene());
    frameDelta = 0.5f; // the first frame carries the set-up time
    elapsedSeconds = 0.5f;
    renderFrame();
    glFinish();

    const int captionsBefore = captionhost::captionCount();
    alloccount::start();
    for (int i = 0; i < 1000; ++i) {
        // Mostly 60 Hz; a frame of 0 now and then gives an infinite rate in its caption.
        frameDelta = i % 97 == 0 ? 0.0f : 1.0f / 60.0f;
        elapsedSeconds += frameDelta;
        renderFrame();
    }
    const alloccount::Counts counts = alloccount::stop();
    const std::string sites = firstSites();
    glFinish();

    // Mesa's llvmpipe allocates on this thread in every frame (some 430 blocks, nearly all in
    // the sparks' draws), so the count that must be 0 is that of our own code. Mesa's is printed.
    std::printf("allocations in 1000 frames on this thread: %lld, %lld of them from our code\n",
                counts.all, counts.ours);
    EXPECT_EQ(counts.ours, 0) << sites;
    EXPECT_EQ(captionhost::captionCount() - captionsBefore, 50);
    EXPECT_EQ(std::string(captionhost::lastCaption()).rfind("Kestrune   -=[ FPS:", 0), 0u)
        << captionhost::lastCaption();
}

#if defined(__SANITIZE_ADDRESS__)
// The dynamic loader's own blocks (its scope lists, grown when the driver is loaded) come through
// the replaced malloc here, so the leak check sees our hook as their caller and cannot tell them
// for the loader's, as it does elsewhere. They live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:add_to_global_resize\n";
}
#endif
