/*
 * Writes a small picture as PNG and expects the same size and bytes back.
 */
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

TEST(PngFile, RoundTripsAnOddSizedImage) {
    RgbImage image;
    image.width = 7;
    image.height = 3;
    // Rows are 21 bytes, not a multiple of 4, so stray row padding would show; values wrap at 256
    // (i = 7 gives 3).
    for (int i = 0; i < 7 * 3 * 3; ++i) {
        image.pixels.push_back(static_cast<unsigned char>(i * 37));
    }
    const std::string path = ::testing::TempDir() + "kestrune_roundtrip.png";
    ASSERT_TRUE(writePng(path, image));
    RgbImage back;
    ASSERT_TRUE(readPng(path, &back));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
    // A path that cannot be opened is reported by false.
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", image));
    EXPECT_FALSE(readPng("/nonexistent-dir/x.png", &back));
}
