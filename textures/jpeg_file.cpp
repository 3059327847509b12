/*
 * Turns a named JPEG file into an RGB buffer through the decoder layer, recording in the result
 * how far it got. The size check runs between reading the header and allocating, so the header's
 * figures never reach malloc unbounded.
 */
#include "textures/jpeg_file.h"

#include "textures/jpeg_decoder.h"

bool textureBufferSize(int width, int height, std::size_t* bytes) {
    if (width <= 0 || height <= 0 || width > maxTextureSide || height > maxTextureSide) {
        return false;
    }
    // Both sides are at most 2^14, so the product fits size_t on every platform we build for.
    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u;
    // The byte limit is the tighter one for large squares: 9459 x 9459 x 3 is 268,418,043 and
    // passes, 9460 x 9460 exceeds 268,435,456.
    if (size > maxTextureBytes) {
        return false;
    }
    *bytes = size;
    return true;
}

JpegFileImage decodeJpegFile(const char* fileName) {
    JpegFileImage image;
    JpegDecoder* decoder = prepareJpegDecoder();
    if (decoder == nullptr) {
        return image;
    }
    image.prepared = true;
    image.sizeRead = readJpegSize(decoder, fileName, &image.width, &image.height);
    if (image.sizeRead) {
        std::size_t bytes = 0;
        if (textureBufferSize(image.width, image.height, &bytes)) {
            image.pixels.reset(static_cast<unsigned char*>(std::malloc(bytes)));
        }
        // Null here means either out of bounds or a failed malloc.
        image.bufferRefused = image.pixels == nullptr;
        image.decoded = image.pixels != nullptr &&
                        readJpegImage(decoder, image.pixels.get(), image.width, image.height);
        if (image.decoded) {
            image.bytes = bytes;
        } else {
            // Drops a partly filled buffer, so non-null pixels always mean a complete image.
            image.pixels.reset();
        }
    }
    releaseJpegDecoder(decoder);
    return image;
}
