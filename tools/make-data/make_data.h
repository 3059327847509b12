// The pieces of the data generator: images as float RGB, the JPEG and WAV writers, and one
// function per data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Linear-ish RGB in [0, 1] per channel, rows top first, as the JPEG file stores them.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;

    Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0.0f) {}
    float* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Rounds to bytes, clamping to [0, 255].
std::vector<unsigned char> toBytes(const Image& image);

struct JpegOptions {
    int quality = 85;
    bool fullChroma = false; // 4:4:4 instead of 4:2:0
    bool progressive = false;
};

// Encodes tightly packed pixels with TurboJPEG; pixelFormat is a TJPF_* value.
std::vector<unsigned char> encodeJpeg(const unsigned char* pixels, int width, int height,
                                      int pixelFormat, const JpegOptions& options);
// Decodes to tightly packed RGB the way the native backend does; empty on failure.
std::vector<unsigned char> decodeJpegRgb(const std::vector<unsigned char>& jpeg);

// A 16-bit mono PCM WAV file.
std::vector<unsigned char> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

Image makeMetalPlate();
Image makeEnvironmentMap();
Image makeSparkSprite();
std::vector<std::int16_t> makeHumLoop(int sampleRate);

// The bad-input and reference fixtures for the JPEG layer's tests, written into directory.
bool writeJpegFixtures(const std::string& directory);
