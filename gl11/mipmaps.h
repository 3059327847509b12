// The mipmap levels of gluBuild2DMipmaps, built on the CPU as GLU builds them, so that the
// layer's textures give the texels (and so the mipmap selection) of desktop GL: the image read
// with the unpack alignment, scaled to powers of two first when it is not of them (each side to
// its nearest power, a half and up rounding up), then halved by a 2 x 2 box filter (a 2 x 1
// one once a side is 1) down to 1 x 1. Unsigned bytes only. No GL here.
#pragma once

#include <vector>

namespace gl11 {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> texels; // tightly packed rows, bottom row first as GL stores them
};

// GLU's power of two for a side: 1, 2, 4 for 1 to 5, 8 for 6 and 7, ...
int nearestPowerOfTwo(int side);

// The levels of a width x height image of `components` bytes a texel, whose rows start on
// multiples of `alignment` bytes. Level 0 first.
std::vector<MipLevel> buildMipmaps(const unsigned char* image, int width, int height,
                                   int components, int alignment);

} // namespace gl11
