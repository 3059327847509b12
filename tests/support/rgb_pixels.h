// RGB pictures as the tests hold them (rows of width x 3 bytes, top row first): one pixel of
// them, and how far two of them are apart.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace testimage {

// In int, so that differences and sums of channels need no casts.
struct Rgb {
    int r, g, b;
};

// The pixel at column x, row y of a picture `width` pixels wide.
inline Rgb rgbAt(const std::vector<unsigned char>& rows, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return {rows[i], rows[i + 1], rows[i + 2]};
}

struct Difference {
    int worst = 0;                // the largest difference in any one channel
    std::size_t pixelsBeyond = 0; // pixels with some channel off by more than the tolerance
    std::size_t pixels = 0;       // pixels compared
};

// Two pictures of `bytes` bytes each, compared pixel by pixel.
inline Difference compareRgb(const unsigned char* a, const unsigned char* b, std::size_t bytes,
                             int channelTolerance) {
    Difference difference;
    for (std::size_t p = 0; p + 3 <= bytes; p += 3) {
        int pixelWorst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            pixelWorst = std::max(pixelWorst, std::abs(int(a[p + c]) - int(b[p + c])));
        }
        difference.worst = std::max(difference.worst, pixelWorst);
        difference.pixelsBeyond += pixelWorst > channelTolerance ? 1 : 0;
        ++difference.pixels;
    }
    return difference;
}

} // namespace testimage
