// Feedback for the fuzzers from inside the uninstrumented decoder library.
//
// The library comes from the distribution, without coverage instrumentation, so a fuzzer sees
// only our few branches and would drop from its corpus every input that differs only inside
// the library (a progressive file, a grey one, a damaged scan). libFuzzer also counts hits in
// a section of extra counters, so the targets mark there what the library did: which message
// it gave, the image's size class, and how far the load got.
#pragma once

#include "textures/jpeg_file.h"

#include <cstdint>

namespace fuzzfeedback {

// How far one load got; the values only keep the marks of different stages apart.
enum Stage : std::uint32_t {
    sizeRead = 1,
    sizeRejected,
    bufferRefused,
    decoded,
    decodeFailed,
};

// Counts one hit of the stage with the given detail in the extra counters.
void markOutcome(std::uint32_t stage, std::uint32_t detail);

// The library keeps the text of its last message in one global; this sets it to a fixed text,
// so that an older input's message is never taken for this one's.
void forgetLibraryMessage();

// The last message's kind: its text up to the first digit, so that the numbers it quotes
// (lengths, marker codes, the file's first bytes) do not count as new behaviour.
std::uint32_t libraryMessageKind();

// The number of bits in a side's length: 37 and 63 are alike, 37 and 64 are not.
std::uint32_t sizeClass(int side);

// Marks how far decodeJpegFile got with one input, the size class it read and the library's
// message where it stopped. Call forgetLibraryMessage before the decode: each step runs only
// after the one before succeeded, so the last message is the one of the step that failed.
void markDecodeOutcome(const JpegFileImage& image);

} // namespace fuzzfeedback
