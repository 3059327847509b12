// One fixed frame of the real scene, with the real data files, against a committed picture
// (tests/support/golden_frame.h), textured and with textureFlag 0.
//
// 5.5 s in, the camera has turned 165 degrees and shows both horns, the arc and its reflection,
// and sparks spraying, falling and sliding in both images. Set KESTRUNE_UPDATE_GOLDEN=1 to
// write the pictures anew instead. The gles build holds its frames to these same pictures
// (tests/gl11/core_over_layer_test.cpp), so they are always desktop GL's.
#include "tests/support/golden_frame.h"
#include "tests/support/golden_render.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void checkAgainstPicture(int textureFlagValue, const std::string& goldenPath) {
    const RgbImage frame = golden::renderFrames(textureFlagValue);
    ASSERT_FALSE(frame.pixels.empty());

    const char* update = std::getenv("KESTRUNE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(writePng(goldenPath, frame)) << goldenPath;
        GTEST_SKIP() << "wrote " << goldenPath;
    }

    RgbImage goldenFrame;
    ASSERT_TRUE(readPng(goldenPath, &goldenFrame))
        << goldenPath << " is missing; KESTRUNE_UPDATE_GOLDEN=1 writes it";
    EXPECT_TRUE(golden::matchesGoldenFrame(frame, goldenFrame));
}

} // namespace

TEST(GoldenFrame, TheSceneAtFiveAndAHalfSecondsMatchesItsPicture) {
    checkAgainstPicture(1, golden::framePath());
}

TEST(GoldenFrame, TheUntexturedSceneAtFiveAndAHalfSecondsMatchesItsPicture) {
    checkAgainstPicture(0, golden::untexturedFramePath());
}
