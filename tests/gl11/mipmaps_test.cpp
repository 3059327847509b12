// The layer's mipmap levels, built on the CPU as GLU builds them.
#include "gl11/mipmaps.h"

#include <gtest/gtest.h>

TEST(Mipmaps, PlaceholderBuildsDownToOneTexel) {
    const unsigned char image[4] = {0, 255, 255, 0};
    const auto levels = gl11::buildMipmaps(image, 2, 2, 1, 1);
    ASSERT_EQ(levels.size(), 2u);
}
