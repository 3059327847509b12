// The tests' own data files: where the JPEG fixtures are, and a whole file's bytes. For test
// programs only, which are given KESTRUNE_TEST_DATA_DIR (tests/data) when they are built.
#pragma once

#include "textures/jpeg_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testfiles {

// A file of tests/data/jpeg, by name.
inline std::string jpegFixture(const char* name) {
    return std::string(KESTRUNE_TEST_DATA_DIR) + "/jpeg/" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> readAll(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::fclose(file);
    }
    return bytes;
}

// A decoded image's pixels as bytes a test can compare; empty when it was not decoded.
inline std::vector<unsigned char> pixelsOf(const JpegFileImage& image) {
    return {image.pixels.get(), image.pixels.get() + image.bytes};
}

} // namespace testfiles
