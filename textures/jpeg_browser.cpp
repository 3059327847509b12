// The JPEG layer in the browser build: the page has the browser decode the JPEG files before the
// program starts, and this backend copies those pixels out.
//
// The page (host/web/) fetches each data file, has createImageBitmap decode the JPEGs with no
// colour-space conversion and no premultiplied alpha, and keeps the RGBA pixels under the file's
// name in Module.kestruneImages as { width, height, rgba }. A file that was missing, was not a
// JPEG or did not decode has no entry, so readJpegSize fails for it as for a missing file on the
// desktop, and Texture::load shows the checkerboard. Not here: the fetching and the decoding.
#include "textures/jpeg_decoder.h"

#include <emscripten/emscripten.h>

#include <string>

struct JpegDecoder {
    std::string fileName;
    int width = 0;
    int height = 0;
};

// The two functions' bodies are JavaScript, which clang-format would take for C++ (it splits
// "!==", for one).
// clang-format off

// The decoded image's size, or false when the page has none under that name.
EM_JS(int, decodedImageSize, (const char* name, int* width, int* height), {
    var images = Module['kestruneImages'];
    var image = images ? images[UTF8ToString(name)] : undefined;
    if (!image) {
        return 0;
    }
    HEAP32[width >> 2] = image.width;
    HEAP32[height >> 2] = image.height;
    return 1;
});

// Copies the decoded image into width x height tightly packed RGB pixels, dropping alpha.
EM_JS(int, copyDecodedImage, (const char* name, unsigned char* pixels, int width, int height), {
    var images = Module['kestruneImages'];
    var image = images ? images[UTF8ToString(name)] : undefined;
    if (!image || image.width !== width || image.height !== height) {
        return 0;
    }
    var rgba = image.rgba;
    var count = width * height;
    var out = HEAPU8.subarray(pixels, pixels + count * 3);
    for (var i = 0, j = 0; i < count; ++i, j += 3) {
        out[j] = rgba[i * 4];
        out[j + 1] = rgba[i * 4 + 1];
        out[j + 2] = rgba[i * 4 + 2];
    }
    return 1;
});
// clang-format on

JpegDecoder* prepareJpegDecoder() {
    return new JpegDecoder;
}

bool readJpegSize(JpegDecoder* decoder, const char* fileName, int* width, int* height) {
    if (decodedImageSize(fileName, &decoder->width, &decoder->height) == 0) {
        return false;
    }
    decoder->fileName = fileName;
    *width = decoder->width;
    *height = decoder->height;
    return true;
}

bool readJpegImage(JpegDecoder* decoder, unsigned char* pixels, int width, int height) {
    if (width != decoder->width || height != decoder->height) {
        return false;
    }
    return copyDecodedImage(decoder->fileName.c_str(), pixels, width, height) != 0;
}

void releaseJpegDecoder(JpegDecoder* decoder) {
    delete decoder;
}
