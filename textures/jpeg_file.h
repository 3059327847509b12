// A JPEG file decoded as Texture::load decodes it, with no GL: the decoder layer driven in the
// loader's order, under the loader's bounds on the buffer. The loader, its tests, its fuzzers
// and its benchmark all take the file through this one function, so what they check is what
// the program does.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// Images larger than these are treated as undecodable, so a crafted header cannot make the
// loader allocate gigabytes.
inline constexpr int maxTextureSide = 16384;
inline constexpr std::size_t maxTextureBytes = std::size_t{256} * 1024 * 1024;

// The RGB buffer size for a width x height image, or false when it is out of bounds.
bool textureBufferSize(int width, int height, std::size_t* bytes);

// Frees a buffer from std::malloc: the pixels are not zeroed first, as a large image would
// otherwise be written twice.
struct MallocDeleter {
    void operator()(unsigned char* block) const { std::free(block); }
};

struct JpegFileImage {
    bool prepared = false; // a decoder was had; without one nothing else was tried
    bool sizeRead = false;
    int width = 0; // as the header gives them, once the size is read
    int height = 0;
    // The size was read, but no buffer was had for it: beyond the bounds above, or refused by
    // the allocator.
    bool bufferRefused = false;
    bool decoded = false;
    // Exactly width x height x 3 bytes of tightly packed RGB rows, top row first, when decoded;
    // null otherwise. Exactly: so that a decoder writing past the image shows under ASan.
    std::unique_ptr<unsigned char[], MallocDeleter> pixels;
    std::size_t bytes = 0; // the size of pixels, 0 when there are none
};

// Prepares a decoder, reads the named file's size, takes a buffer of exactly the image's size
// within the bounds, decodes into it and releases the decoder. Each step runs only when the
// one before it succeeded.
JpegFileImage decodeJpegFile(const char* fileName);
