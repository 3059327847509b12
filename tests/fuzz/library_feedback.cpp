/*
 * Turns how a decode ended into extra counters that libFuzzer reads as coverage.
 * forgetLibraryMessage has to run before each decode, or an earlier input's error text could be
 * hashed as this one's.
 */
#include "tests/fuzz/library_feedback.h"

#include <turbojpeg.h>

namespace fuzzfeedback {

namespace {
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t outcomes[4096];
} // namespace

void markOutcome(std::uint32_t stage, std::uint32_t detail) {
    const std::uint32_t mixed = (stage * 0x9E3779B1u) ^ (detail * 0x85EBCA77u);
    std::uint8_t& counter = outcomes[(mixed ^ (mixed >> 15)) % sizeof outcomes];
    // Stops at 255, since wrapping to 0 would look like an outcome never reached.
    if (counter < 255) {
        ++counter;
    }
}

void forgetLibraryMessage() {
    // A call on no handle fails with a fixed text.
    int unused = 0;
    tjDecompressHeader3(nullptr, nullptr, 0, &unused, &unused, &unused, &unused);
}

std::uint32_t libraryMessageKind() {
    std::uint32_t hash = 2166136261u;
    // Hashing ends at the first digit, so "Bad size 12" and "Bad size 345" count as one kind.
    for (const char* c = tjGetErrorStr(); *c != '\0' && (*c < '0' || *c > '9'); ++c) {
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    }
    return hash;
}

// The bit length: 0 gives 0, 640 and 1023 give 10, 1024 gives 11.
std::uint32_t sizeClass(int side) {
    std::uint32_t bits = 0;
    for (unsigned value = static_cast<unsigned>(side); value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

void markDecodeOutcome(const JpegFileImage& image) {
    if (!image.sizeRead) {
        markOutcome(sizeRejected, libraryMessageKind());
        return;
    }
    // A non-negative int has at most 31 bits, so the classes cannot overlap: 640x480 gives 10 * 32
    // + 9 = 329.
    markOutcome(sizeRead, sizeClass(image.width) * 32 + sizeClass(image.height));
    if (image.bufferRefused) {
        markOutcome(bufferRefused, 0);
    } else {
        markOutcome(image.decoded ? decoded : decodeFailed,
                    image.decoded ? 0 : libraryMessageKind());
    }
}

} // namespace fuzzfeedback
