// The core over the GL 1.1 layer over GLES 3, against the pictures desktop GL 1.1 makes of the
// same frames (the GL suite's golden pictures, tests/gl/golden_frame_test.cpp): the golden
// frame, textured and with textureFlag 0. Shading paths differ a little between the two (the
// layer transforms on the CPU), so the bar is wider than the golden frame's own: at most 1 % of
// the pixels off by more than 8 in a channel.
#include "tests/support/golden_frame.h"
#include "tests/support/golden_render.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int layerTolerance = 8;
constexpr double layerShare = 0.01;

void checkAgainstDesktop(int textureFlagValue, const std::string& desktopPath) {
    const RgbImage frame = golden::renderFrames(textureFlagValue);
    ASSERT_FALSE(frame.pixels.empty());
    RgbImage desktopFrame;
    ASSERT_TRUE(readPng(desktopPath, &desktopFrame)) << desktopPath;
    const auto result =
        golden::matchesGoldenFrame(frame, desktopFrame, layerTolerance, layerShare);
    EXPECT_TRUE(result);
    std::printf("against %s: %s\n", desktopPath.c_str(), result.message());
}

} // namespace

TEST(CoreOverLayer, TheGoldenFrameMatchesDesktopGl) {
    checkAgainstDesktop(1, golden::framePath());
}

TEST(CoreOverLayer, TheUntexturedFrameMatchesDesktopGl) {
    checkAgainstDesktop(0, golden::untexturedFramePath());
}
