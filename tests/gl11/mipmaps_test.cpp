// The layer's mipmap levels, built on the CPU as GLU builds them: the sides' powers of two,
// the rounding of the box filter, and rows read with the unpack alignment.
#include "gl11/mipmaps.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Mipmaps, EachSideGoesToItsNearestPowerOfTwoAHalfAndUpRoundingUp) {
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4},  {4, 4},   {5, 4},     {6, 8},
                            {7, 8}, {8, 8}, {11, 8}, {12, 16}, {257, 256}, {384, 512}};
    for (const auto& c : cases) {
        EXPECT_EQ(gl11::nearestPowerOfTwo(c[0]), c[1]) << c[0];
    }
}

TEST(Mipmaps, LevelsHalveWithRoundingDownToOneTexel) {
    // 4 x 2 luminance: 2 x 1 from 2 x 2 boxes, then 1 x 1 from the pair.
    const unsigned char image[8] = {0, 1, 10, 10, 1, 1, 10, 11};
    const auto levels = gl11::buildMipmaps(image, 4, 2, 1, 1);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].width, 2);
    EXPECT_EQ(levels[1].height, 1);
    EXPECT_EQ(levels[1].texels, (std::vector<unsigned char>{1, 10})); // (3 + 2) / 4, (41 + 2) / 4
    EXPECT_EQ(levels[2].texels, (std::vector<unsigned char>{6}));     // (1 + 10 + 1) / 2
}

TEST(Mipmaps, PaddedRowsAreReadAtTheAlignmentAndScaledToPowersOfTwo) {
    // 3 x 2 RGB rows of 9 bytes, padded to 12 at alignment 4; the padding must not be read.
    std::vector<unsigned char> image(24, 99);
    for (int y = 0; y < 2; ++y) {
        for (int i = 0; i < 9; ++i) {
            image[y * 12 + i] = 40;
        }
    }
    const auto levels = gl11::buildMipmaps(image.data(), 3, 2, 3, 4);
    ASSERT_EQ(levels[0].width, 4);
    ASSERT_EQ(levels[0].height, 2);
    for (const auto& level : levels) {
        for (unsigned char texel : level.texels) {
            EXPECT_EQ(texel, 40);
        }
    }
}
