// Byte-level output: rounding to 8 bits, JPEG through TurboJPEG, WAV by hand, and files.
#include "make_data.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstring>

std::vector<unsigned char> toBytes(const Image& image) {
    std::vector<unsigned char> bytes(image.rgb.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const double v = std::floor(static_cast<double>(image.rgb[i]) * 255.0 + 0.5);
        bytes[i] = static_cast<unsigned char>(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
    }
    return bytes;
}

std::vector<unsigned char> encodeJpeg(const unsigned char* pixels, int width, int height,
                                      int pixelFormat, const JpegOptions& options) {
    std::vector<unsigned char> result;
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) {
        return result;
    }
    int subsampling = options.fullChroma ? TJSAMP_444 : TJSAMP_420;
    if (pixelFormat == TJPF_GRAY) {
        subsampling = TJSAMP_GRAY;
    }
    // Rows are tightly packed; the pitch is the row length.
    const int pitch = width * tjPixelSize[pixelFormat];
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int flags = TJFLAG_ACCURATEDCT | (options.progressive ? TJFLAG_PROGRESSIVE : 0);
    if (tjCompress2(handle, pixels, width, pitch, height, pixelFormat, &jpeg, &size, subsampling,
                    options.quality, flags) == 0) {
        result.assign(jpeg, jpeg + size);
    }
    tjFree(jpeg);
    tjDestroy(handle);
    return result;
}

std::vector<unsigned char> decodeJpegRgb(const std::vector<unsigned char>& jpeg) {
    std::vector<unsigned char> pixels;
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) {
        return pixels;
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, &colourspace) == 0) {
        pixels.resize(static_cast<std::size_t>(width) * height * 3);
        if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                          pixels.data(), width, width * 3, height, TJPF_RGB,
                          TJFLAG_ACCURATEDCT) != 0) {
            pixels.clear();
        }
    }
    tjDestroy(handle);
    return pixels;
}

namespace {

// Little-endian fields written into a buffer sized beforehand. Growing a vector a few bytes at a
// time made gcc 12 at -O3 see a copy past a reallocated block that never happens; a buffer of
// the final size leaves nothing to grow.
class LittleEndianWriter {
  public:
    explicit LittleEndianWriter(unsigned char* start) : next(start) {}

    void tag(const char (&name)[5]) {
        std::memcpy(next, name, 4);
        next += 4;
    }
    void u16(unsigned value) {
        *next++ = static_cast<unsigned char>(value & 0xFF);
        *next++ = static_cast<unsigned char>((value >> 8) & 0xFF);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }

  private:
    unsigned char* next;
};

constexpr std::size_t wavHeaderBytes = 44;

} // namespace

std::vector<unsigned char> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out(wavHeaderBytes + dataBytes);
    LittleEndianWriter write(out.data());
    write.tag("RIFF");
    write.u32(36 + dataBytes);
    write.tag("WAVE");
    write.tag("fmt ");
    write.u32(16);                                         // chunk size
    write.u16(1);                                          // PCM
    write.u16(1);                                          // mono
    write.u32(static_cast<std::uint32_t>(sampleRate));     // frames per second
    write.u32(static_cast<std::uint32_t>(sampleRate) * 2); // bytes per second
    write.u16(2);                                          // bytes per frame
    write.u16(16);                                         // bits per sample
    write.tag("data");
    write.u32(dataBytes);
    for (const std::int16_t sample : samples) {
        write.u16(static_cast<std::uint16_t>(sample));
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    // An empty vector's data() may be null, which fwrite must not be given even for 0 bytes;
    // the empty-file fixture is written that way.
    const bool ok =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
