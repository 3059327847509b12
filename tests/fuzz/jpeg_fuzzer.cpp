// libFuzzer target for the JPEG layer: every input is a JPEG file handed to the layer in the
// order Texture::load uses it, with the same buffer-size bounds, but without GL.
//
// The layer reads named files, so each input is written to a file of this process's own in
// the temporary directory first; the public interface stays as the loader needs it.
#include "textures/jpeg_decoder.h"
#include "textures/texture.h"

#include <turbojpeg.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string inputPath;

void removeInputFile() {
    std::remove(inputPath.c_str());
}

bool writeInputFile(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The decoder library comes from the distribution, without coverage instrumentation, so the
// fuzzer would see only our few branches and drop from its corpus every input that differs
// only inside the library (a progressive file, a grey one, a damaged scan). libFuzzer also
// counts hits in this section, so the target marks here what the library did: which message
// it gave, the image's size class, and how far the load got.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t outcomes[4096];

enum Stage : std::uint32_t { sizeRead = 1, sizeRejected, bufferRefused, decoded, decodeFailed };

void markOutcome(std::uint32_t stage, std::uint32_t detail) {
    const std::uint32_t mixed = (stage * 0x9E3779B1u) ^ (detail * 0x85EBCA77u);
    std::uint8_t& counter = outcomes[(mixed ^ (mixed >> 15)) % sizeof outcomes];
    if (counter < 255) {
        ++counter;
    }
}

// The library keeps the text of its last message in one global; a call on no handle sets it
// to a fixed text, so that an older input's message is never taken for this one's.
void forgetLibraryMessage() {
    int unused = 0;
    tjDecompressHeader3(nullptr, nullptr, 0, &unused, &unused, &unused, &unused);
}

// The message's kind: its text up to the first digit, so that the numbers it quotes (lengths,
// marker codes, the file's first bytes) do not count as new behaviour.
std::uint32_t libraryMessageKind() {
    std::uint32_t hash = 2166136261u;
    for (const char* c = tjGetErrorStr(); *c != '\0' && (*c < '0' || *c > '9'); ++c) {
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    }
    return hash;
}

std::uint32_t sizeClass(int side) {
    std::uint32_t bits = 0;
    for (unsigned value = static_cast<unsigned>(side); value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* directory = std::getenv("TMPDIR");
    inputPath = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
                "/kestrune-jpeg-fuzz-XXXXXX";
    const int descriptor = mkstemp(inputPath.data());
    if (descriptor < 0) {
        std::perror("kestrune jpeg fuzzer: cannot create the input file");
        std::abort();
    }
    close(descriptor);
    std::atexit(removeInputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInputFile(data, size)) {
        std::abort(); // a full temporary directory would otherwise pass as "nothing found"
    }
    JpegDecoder* decoder = prepareJpegDecoder();
    if (decoder == nullptr) {
        return 0;
    }
    int width = 0;
    int height = 0;
    forgetLibraryMessage();
    if (!readJpegSize(decoder, inputPath.c_str(), &width, &height)) {
        markOutcome(sizeRejected, libraryMessageKind());
    } else {
        markOutcome(sizeRead, sizeClass(width) * 32 + sizeClass(height));
        std::size_t bytes = 0;
        auto* pixels = textureBufferSize(width, height, &bytes)
                           ? static_cast<unsigned char*>(std::malloc(bytes))
                           : nullptr;
        if (pixels == nullptr) {
            markOutcome(bufferRefused, 0);
        } else {
            forgetLibraryMessage();
            const bool ok = readJpegImage(decoder, pixels, width, height);
            markOutcome(ok ? decoded : decodeFailed, ok ? 0 : libraryMessageKind());
            std::free(pixels);
        }
    }
    releaseJpegDecoder(decoder);
    return 0;
}
