// RGB images to and from PNG files, for the capture tool and the tests' golden frames.
#pragma once

#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // rows of width x 3 bytes, top row first
};

// Writes an 8-bit RGB PNG. The output depends only on the pixels, so the same frame always
// gives the same bytes.
bool writePng(const std::string& path, const RgbImage& image);
// Reads any 8-bit PNG as RGB (alpha dropped, palette and grey expanded).
bool readPng(const std::string& path, RgbImage* image);
