// The allocator replacement behind allocation_counter.h.
//
// Defined in the executable, these functions come first in the dynamic linker's search order,
// so the libraries' calls (the C and C++ runtime's, Mesa's) reach them too. Each one forwards
// to the next definition of the same name (the C library's, or AddressSanitizer's in the
// sanitizer build), found with dlsym(RTLD_NEXT). While dlsym itself runs, a small static arena
// serves any allocation it makes.
//
// An allocation counts as ours when its first caller outside the C and C++ runtime lies in the
// executable and no other library's code (the driver's) is on the stack: a std::string built in
// our code allocates from inside libstdc++, and that must count as ours all the same, while the
// driver's C++ code may call the executable's copy of a standard template. The caller chain is
// walked with the unwinder only for the calls made from the executable or the runtime; a call
// made straight from another library is that library's.
#include "tests/alloc/allocation_counter.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <unwind.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

using MallocFn = void* (*)(std::size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using AlignedFn = void* (*)(std::size_t, std::size_t);
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t);

struct Underlying {
    MallocFn malloc = nullptr;
    FreeFn free = nullptr;
    CallocFn calloc = nullptr;
    ReallocFn realloc = nullptr;
    AlignedFn aligned_alloc = nullptr;
    PosixMemalignFn posix_memalign = nullptr;
    AlignedFn memalign = nullptr;
    MallocFn valloc = nullptr;
    MallocFn pvalloc = nullptr;
};
Underlying next;
bool resolving = false;

// The arena for allocations made while dlsym runs; never freed.
alignas(64) unsigned char arena[64 * 1024];
std::size_t arenaUsed = 0;

bool inArena(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return b >= arena && b < arena + sizeof arena;
}

void* arenaAllocate(std::size_t bytes, std::size_t alignment) {
    if (alignment < 16) {
        alignment = 16;
    }
    std::size_t at = (arenaUsed + alignment - 1) / alignment * alignment;
    if (bytes > sizeof arena || at > sizeof arena - bytes) {
        return nullptr;
    }
    arenaUsed = at + bytes;
    std::memset(arena + at, 0, bytes);
    return arena + at;
}

template <typename Fn> void find(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Returns false while the underlying functions are being looked up (the arena serves then).
bool ready() {
    if (next.free != nullptr) {
        return true;
    }
    if (resolving) {
        return false;
    }
    resolving = true;
    Underlying found;
    find(found.malloc, "malloc");
    find(found.calloc, "calloc");
    find(found.realloc, "realloc");
    find(found.aligned_alloc, "aligned_alloc");
    find(found.posix_memalign, "posix_memalign");
    find(found.memalign, "memalign");
    find(found.valloc, "valloc");
    find(found.pvalloc, "pvalloc");
    find(found.free, "free"); // last: it marks the table complete
    next = found;
    resolving = false;
    if (next.free == nullptr || next.malloc == nullptr) {
        std::abort();
    }
    return true;
}

// --- Where an allocation came from ---

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};
constexpr int maxRanges = 32;
Range executableCode[maxRanges];
int executableRanges = 0;
Range runtimeCode[maxRanges];
int runtimeRanges = 0;
bool rangesKnown = false;

bool isRuntime(const char* path) {
    const char* base = std::strrchr(path, '/');
    base = base != nullptr ? base + 1 : path;
    // The sanitizer's runtime stands in for parts of the C library in that build.
    for (const char* prefix :
         {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "libasan.so", "libubsan.so"}) {
        if (std::strncmp(base, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

int noteObject(dl_phdr_info* info, std::size_t, void*) {
    // The first object is the executable, whose name is empty.
    const bool executable = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
    const bool runtime = !executable && isRuntime(info->dlpi_name);
    if (!executable && !runtime) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) {
            continue;
        }
        const Range range{info->dlpi_addr + segment.p_vaddr,
                          info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
        if (executable && executableRanges < maxRanges) {
            executableCode[executableRanges++] = range;
        } else if (runtime && runtimeRanges < maxRanges) {
            runtimeCode[runtimeRanges++] = range;
        }
    }
    return 0;
}

bool inRanges(const Range* ranges, int count, const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < count; ++i) {
        if (a >= ranges[i].begin && a < ranges[i].end) {
            return true;
        }
    }
    return false;
}

struct Walk {
    const void* immediate;
    bool pastImmediate;
    const void* decided;
    const void* foreign; // the innermost frame in a library other than the runtime, if any
};

bool inForeignLibrary(const void* ip) {
    return !inRanges(runtimeCode, runtimeRanges, ip) &&
           !inRanges(executableCode, executableRanges, ip);
}

// Finds the innermost frame in the executable.
_Unwind_Reason_Code findExecutable(_Unwind_Context* context, void* argument) {
    auto* walk = static_cast<Walk*>(argument);
    const auto* ip = reinterpret_cast<const void*>(_Unwind_GetIP(context));
    if (!walk->pastImmediate) {
        walk->pastImmediate = ip == walk->immediate;
        return _URC_NO_REASON;
    }
    if (inRanges(executableCode, executableRanges, ip)) {
        walk->decided = ip;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

// Skips the frames up to the hook's immediate caller, notes the first frame outside the runtime,
// and goes on outwards until it meets a frame of another library. The executable's copies of the
// standard library's templates are called by other libraries' C++ code too (the driver's LLVM
// binds to them), so a frame in the executable makes an allocation ours only when no other
// library's frame lies between it and the thread's start.
_Unwind_Reason_Code walkFrame(_Unwind_Context* context, void* argument) {
    auto* walk = static_cast<Walk*>(argument);
    const auto* ip = reinterpret_cast<const void*>(_Unwind_GetIP(context));
    if (!walk->pastImmediate) {
        walk->pastImmediate = ip == walk->immediate;
        return _URC_NO_REASON;
    }
    if (inRanges(runtimeCode, runtimeRanges, ip)) {
        return _URC_NO_REASON;
    }
    if (walk->decided == nullptr) {
        walk->decided = ip;
    }
    if (inForeignLibrary(ip)) {
        walk->foreign = ip;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

// --- Counting, per thread ---

constexpr int siteCapacity = 16;
thread_local bool counting = false;
thread_local bool insideCount = false; // the unwinder's own work is not counted
thread_local alloccount::Counts counts;
thread_local alloccount::Site sites[siteCapacity];
thread_local int siteCount = 0;

void count(const void* caller, std::size_t bytes) {
    if (!counting || insideCount) {
        return;
    }
    insideCount = true;
    const void* origin = caller;
    bool ours = false;
    if (!inForeignLibrary(caller)) {
        Walk walk{caller, false, nullptr, nullptr};
        _Unwind_Backtrace(walkFrame, &walk);
        if (inRanges(runtimeCode, runtimeRanges, caller)) {
            origin = walk.decided;
        }
        ours = origin != nullptr && walk.foreign == nullptr &&
               inRanges(executableCode, executableRanges, origin);
    }
    ++counts.all;
    counts.ours += ours ? 1 : 0;
    if (siteCount < siteCapacity) {
        const void* entered = nullptr;
        if (!ours) {
            Walk walk{caller, false, nullptr, nullptr};
            _Unwind_Backtrace(findExecutable, &walk);
            entered = walk.decided;
        }
        sites[siteCount++] = {origin != nullptr ? origin : caller, bytes, ours, entered};
    }
    insideCount = false;
}

void* newOrThrow(std::size_t bytes, std::size_t alignment) {
    if (bytes == 0) {
        bytes = 1;
    }
    for (;;) {
        void* p = nullptr;
        if (alignment <= alignof(std::max_align_t)) {
            p = next.malloc(bytes);
        } else if (next.posix_memalign(&p, alignment, bytes) != 0) {
            p = nullptr;
        }
        if (p != nullptr) {
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

// The nothrow forms, as the standard library's own: the throwing form, with its new handler
// (which may throw bad_alloc too), and null for a failure.
void* newOrNull(std::size_t bytes, std::size_t alignment) noexcept {
    try {
        return newOrThrow(bytes, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace alloccount {

void start() {
    if (!rangesKnown) {
        dl_iterate_phdr(noteObject, nullptr);
        rangesKnown = true;
        // The unwinder's first use sets itself up and may allocate: not inside the count.
        Walk warm{nullptr, false, nullptr, nullptr};
        _Unwind_Backtrace(walkFrame, &warm);
    }
    counts = {};
    siteCount = 0;
    counting = true;
}

Counts stop() {
    counting = false;
    return counts;
}

int firstSites(Site* out, int capacity) {
    int n = 0;
    for (; n < siteCount && n < capacity; ++n) {
        out[n] = sites[n];
    }
    return n;
}

bool inThisExecutable(const void* address) {
    if (!rangesKnown) {
        dl_iterate_phdr(noteObject, nullptr);
        rangesKnown = true;
    }
    return inRanges(executableCode, executableRanges, address);
}

} // namespace alloccount

// --- The C allocator ---

#define CALLER __builtin_return_address(0)

extern "C" {

void* malloc(std::size_t bytes) noexcept {
    if (!ready()) {
        return arenaAllocate(bytes, 16);
    }
    count(CALLER, bytes);
    return next.malloc(bytes);
}

void free(void* p) noexcept {
    if (p == nullptr || inArena(p)) {
        return;
    }
    if (ready()) {
        next.free(p);
    }
}

void* calloc(std::size_t n, std::size_t size) noexcept {
    if (!ready()) {
        return size != 0 && n > SIZE_MAX / size ? nullptr : arenaAllocate(n * size, 16);
    }
    count(CALLER, n * size);
    return next.calloc(n, size);
}

void* realloc(void* p, std::size_t bytes) noexcept {
    if (!ready()) {
        return nullptr;
    }
    count(CALLER, bytes);
    if (inArena(p)) {
        // The old size is unknown; the arena is only used for dlsym's few small blocks.
        void* moved = next.malloc(bytes);
        if (moved != nullptr) {
            const auto offset = static_cast<std::size_t>(static_cast<unsigned char*>(p) - arena);
            std::memcpy(moved, p, bytes < sizeof arena - offset ? bytes : sizeof arena - offset);
        }
        return moved;
    }
    return next.realloc(p, bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept {
    if (!ready()) {
        return arenaAllocate(bytes, alignment);
    }
    count(CALLER, bytes);
    return next.aligned_alloc(alignment, bytes);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t bytes) noexcept {
    if (!ready()) {
        *out = arenaAllocate(bytes, alignment);
        return *out != nullptr ? 0 : ENOMEM;
    }
    count(CALLER, bytes);
    return next.posix_memalign(out, alignment, bytes);
}

void* memalign(std::size_t alignment, std::size_t bytes) noexcept {
    if (!ready()) {
        return arenaAllocate(bytes, alignment);
    }
    count(CALLER, bytes);
    return next.memalign(alignment, bytes);
}

void* valloc(std::size_t bytes) noexcept {
    if (!ready()) {
        return arenaAllocate(bytes, 4096);
    }
    count(CALLER, bytes);
    return next.valloc(bytes);
}

void* pvalloc(std::size_t bytes) noexcept {
    if (!ready()) {
        return arenaAllocate(bytes, 4096);
    }
    count(CALLER, bytes);
    return next.pvalloc(bytes);
}

} // extern "C"

// --- The global operator new and delete, every form ---

void* operator new(std::size_t bytes) {
    ready();
    count(CALLER, bytes);
    return newOrThrow(bytes, 0);
}
void* operator new[](std::size_t bytes) {
    ready();
    count(CALLER, bytes);
    return newOrThrow(bytes, 0);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    ready();
    count(CALLER, bytes);
    return newOrNull(bytes, 0);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    ready();
    count(CALLER, bytes);
    return newOrNull(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    ready();
    count(CALLER, bytes);
    return newOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    ready();
    count(CALLER, bytes);
    return newOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    ready();
    count(CALLER, bytes);
    return newOrNull(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
    ready();
    count(CALLER, bytes);
    return newOrNull(bytes, static_cast<std::size_t>(alignment));
}

namespace {
void release(void* p) noexcept {
    if (p != nullptr && !inArena(p) && ready()) {
        next.free(p);
    }
}
} // namespace

void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
