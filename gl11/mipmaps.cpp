/*
 * Packs the caller's rows tightly, resamples them at most once to reach power-of-two sides, then
 * derives each level from the one before it, so rounding carries down the chain. The two image
 * helpers index their input without any padding, which is why buildMipmaps strips the unpack
 * alignment before it calls them. They also divide by or halve sizes without checking them, and
 * rely on buildMipmaps to turn away sizes below 1.
 */
#include "gl11/mipmaps.h"

#include <algorithm>
#include <cstring>

namespace gl11 {

namespace {

// Each output texel is the average of the input area it covers, partly covered texels
// weighted by the part: a box filter for any ratio, shrinking or growing.
MipLevel scaleImage(const MipLevel& in, int width, int height, int components) {
    MipLevel out;
    out.width = width;
    out.height = height;
    out.texels.resize(static_cast<std::size_t>(width) * height * components);
    // Input texels per output texel. Going from 3 wide to 4 gives 0.75: output texel 1 covers 0.75
    // to 1.5, so it takes 0.25 of input texel 0 and 0.5 of texel 1, and the sum is divided by
    // 0.75.
    const double scaleX = double(in.width) / width;
    const double scaleY = double(in.height) / height;
    std::vector<double> sum(static_cast<std::size_t>(components));
    for (int y = 0; y < height; ++y) {
        const double top = y * scaleY;
        const double bottom = (y + 1) * scaleY;
        for (int x = 0; x < width; ++x) {
            const double left = x * scaleX;
            const double right = (x + 1) * scaleX;
            std::fill(sum.begin(), sum.end(), 0.0);
            // The test against in.height keeps the index inside the image even if rounding puts
            // bottom slightly past the last row; the column loop does the same with in.width.
            for (int sy = int(top); sy < in.height && sy < bottom; ++sy) {
                const double wy = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
                for (int sx = int(left); sx < in.width && sx < right; ++sx) {
                    const double wx = std::min<double>(sx + 1, right) - std::max<double>(sx, left);
                    const unsigned char* texel =
                        &in.texels[(static_cast<std::size_t>(sy) * in.width + sx) * components];
                    for (int k = 0; k < components; ++k) {
                        sum[k] += wx * wy * texel[k];
                    }
                }
            }
            unsigned char* texel =
                &out.texels[(static_cast<std::size_t>(y) * width + x) * components];
            for (int k = 0; k < components; ++k) {
                // Dividing by the covered area makes the sum an average and 0.5 rounds it to
                // nearest. The cap keeps a full 255, which comes to 255.5 here, within a byte
                // whatever error the sum has gathered.
                texel[k] =
                    static_cast<unsigned char>(std::min(255.0, sum[k] / (scaleX * scaleY) + 0.5));
            }
        }
    }
    return out;
}

// The next level: each side halved (a side of 1 stays 1), texels averaged with rounding.
MipLevel halveImage(const MipLevel& in, int components) {
    MipLevel out;
    out.width = std::max(1, in.width / 2);
    out.height = std::max(1, in.height / 2);
    out.texels.resize(static_cast<std::size_t>(out.width) * out.height * components);
    // A side of 1 gets step 0, so both samples along it fall on the same row or column instead of
    // past the edge.
    const int stepX = in.width > 1 ? 1 : 0;
    const int stepY = in.height > 1 ? 1 : 0;
    const bool twoByTwo = stepX == 1 && stepY == 1;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int sx = x * 2 * stepX;
            const int sy = y * 2 * stepY;
            auto at = [&](int px, int py, int k) {
                return int(
                    in.texels[(static_cast<std::size_t>(py) * in.width + px) * components + k]);
            };
            unsigned char* texel =
                &out.texels[(static_cast<std::size_t>(y) * out.width + x) * components];
            for (int k = 0; k < components; ++k) {
                if (twoByTwo) {
                    texel[k] =
                        static_cast<unsigned char>((at(sx, sy, k) + at(sx + 1, sy, k) +
                                                    at(sx, sy + 1, k) + at(sx + 1, sy + 1, k) + 2) /
                                                   4);
                } else {
                    // With one step 0, the two samples lie along the longer side. Adding 1 rounds
                    // a half up: 10 and 11 give 22 / 2 = 11.
                    texel[k] = static_cast<unsigned char>(
                        (at(sx, sy, k) + at(sx + stepX, sy + stepY, k) + 1) / 2);
                }
            }
        }
    }
    return out;
}

} // namespace

int nearestPowerOfTwo(int side) {
    if (side <= 0) {
        return 0;
    }
    int power = 1;
    unsigned value = static_cast<unsigned>(side);
    for (;;) {
        // Shifting right leaves the leading bits, and every positive value reaches 1 or 3.
        // Reaching 3 means the side is at least one and a half times its lower power, so it rounds
        // up: 6 becomes 3 with power 2 and gives 8, while 5 becomes 2, then 1 with power 4, and
        // gives 4.
        if (value == 1) {
            return power;
        }
        if (value == 3) {
            return power * 4;
        }
        value >>= 1;
        power *= 2;
    }
}

std::vector<MipLevel> buildMipmaps(const unsigned char* image, int width, int height,
                                   int components, int alignment) {
    std::vector<MipLevel> levels;
    if (image == nullptr || width <= 0 || height <= 0 || components <= 0) {
        return levels;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : 1;
    // Rounds the row up to the alignment: 3 RGB texels are 9 bytes, which at alignment 4 makes a
    // stride of 12.
    const std::size_t stride = (rowBytes + align - 1) / align * align;
    MipLevel source;
    source.width = width;
    source.height = height;
    source.texels.resize(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(&source.texels[y * rowBytes], image + y * stride, rowBytes);
    }

    const int potWidth = nearestPowerOfTwo(width);
    const int potHeight = nearestPowerOfTwo(height);
    if (potWidth != width || potHeight != height) {
        source = scaleImage(source, potWidth, potHeight, components);
    }
    levels.push_back(std::move(source));
    while (levels.back().width > 1 || levels.back().height > 1) {
        // The new level is finished before push_back can move the vector's storage, so reading
        // back() here is sound. An 8 x 2 image gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
        levels.push_back(halveImage(levels.back(), components));
    }
    return levels;
}

} // namespace gl11
