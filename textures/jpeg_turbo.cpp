// The JPEG layer on libjpeg-turbo's TurboJPEG API, for native builds.
//
// readJpegSize reads the whole file into memory and parses its header; readJpegImage decodes
// from that copy. Grayscale images come out as RGB; CMYK and YCCK images, which TurboJPEG will
// not turn into RGB, fail at the size read.
#include "textures/jpeg_decoder.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct JpegDecoder {
    tjhandle handle = nullptr;
    std::vector<unsigned char> file;
    int width = 0;
    int height = 0;
};

namespace {

// Files above this size are not read: no texture the program takes comes near it.
constexpr long maxFileBytes = 64L * 1024 * 1024;

bool readWholeFile(const char* fileName, std::vector<unsigned char>& out) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size <= maxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace

JpegDecoder* prepareJpegDecoder() {
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) {
        return nullptr;
    }
    auto* decoder = new JpegDecoder;
    decoder->handle = handle;
    return decoder;
}

bool readJpegSize(JpegDecoder* decoder, const char* fileName, int* width, int* height) {
    if (!readWholeFile(fileName, decoder->file)) {
        return false;
    }
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(decoder->handle, decoder->file.data(),
                            static_cast<unsigned long>(decoder->file.size()), &decoder->width,
                            &decoder->height, &subsampling, &colourspace) != 0) {
        return false;
    }
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        return false;
    }
    *width = decoder->width;
    *height = decoder->height;
    return true;
}

bool readJpegImage(JpegDecoder* decoder, unsigned char* pixels, int width, int height) {
    if (width != decoder->width || height != decoder->height) {
        return false;
    }
    // Any error, a warning about a truncated or damaged stream included, is a failure: the
    // texture then shows the checkerboard rather than a half-decoded picture. Since a warning
    // fails the load anyway, the decoder stops at the first one instead of filling the rest of
    // a large frame with nothing.
    return tjDecompress2(decoder->handle, decoder->file.data(),
                         static_cast<unsigned long>(decoder->file.size()), pixels, width, width * 3,
                         height, TJPF_RGB, TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) == 0;
}

void releaseJpegDecoder(JpegDecoder* decoder) {
    if (decoder == nullptr) {
        return;
    }
    tjDestroy(decoder->handle);
    delete decoder;
}
