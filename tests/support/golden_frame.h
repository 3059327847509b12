// The committed picture of one fixed frame of the real scene, and how close a rendering of that
// frame must come to it. Shared by the GL suite, which renders the frame itself, and the capture
// tests, which have the capture tool write it.
//
// The frame: 330 frames of 1/60 s at 640 x 480 with the real data files. Mesa's llvmpipe gives
// the same pixels on one build; the tolerance lets a point release, or llvmpipe on another
// processor, differ by a little on a few pixels. The pictures are x86-64's; arm64's llvmpipe
// (its 128-bit vectors, its own rounding) puts 9,402 pixels more than 2 levels off but only 92
// more than 8 (the worst 14), where a real fault puts tens of thousands beyond 8
// (tests/gl/golden_frame_test.cpp: a swapped texture, the mirrored pass missing).
#pragma once

#include "tests/support/rgb_pixels.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <string>

namespace golden {

inline constexpr int frames = 330;
inline constexpr int framesPerSecond = 60;
inline constexpr float step = 1.0f / framesPerSecond;
inline constexpr int width = 640;
inline constexpr int height = 480;
inline constexpr int channelTolerance = 8;
inline constexpr double outlierShare = 0.005; // of the pixels, allowed beyond the tolerance

// For test programs given KESTRUNE_TEST_DATA_DIR (tests/data).
inline std::string framePath() {
    return std::string(KESTRUNE_TEST_DATA_DIR) + "/golden/frame_5_5s.png";
}
// The same frame with textureFlag 0 from the start (the T key's untextured floor and horns).
inline std::string untexturedFramePath() {
    return std::string(KESTRUNE_TEST_DATA_DIR) + "/golden/frame_5_5s_untextured.png";
}

// The picture has the golden frame's size, and no more than `share` of its pixels differ
// from it by more than `tolerance` in any channel (by default the golden frame's own limits).
inline ::testing::AssertionResult matchesGoldenFrame(const RgbImage& picture,
                                                     const RgbImage& goldenFrame,
                                                     int tolerance = channelTolerance,
                                                     double share = outlierShare) {
    if (picture.width != goldenFrame.width || picture.height != goldenFrame.height ||
        picture.pixels.size() != goldenFrame.pixels.size()) {
        return ::testing::AssertionFailure()
               << "the picture is " << picture.width << " x " << picture.height
               << ", the golden frame " << goldenFrame.width << " x " << goldenFrame.height;
    }
    const testimage::Difference difference = testimage::compareRgb(
        picture.pixels.data(), goldenFrame.pixels.data(), picture.pixels.size(), tolerance);
    if (double(difference.pixelsBeyond) > share * double(difference.pixels)) {
        return ::testing::AssertionFailure() << difference.pixelsBeyond << " of "
                                             << difference.pixels << " pixels differ by more than "
                                             << tolerance << " (worst " << difference.worst << ")";
    }
    return ::testing::AssertionSuccess()
           << difference.pixelsBeyond << " of " << difference.pixels
           << " pixels differ by more than " << tolerance << " (worst " << difference.worst << ")";
}

} // namespace golden
