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

#include "core/data_files.h"
#include "core/opengl.h"
#include "scene/scene_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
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

// The comparison's tolerance lets llvmpipe on another processor round its own way (arm64's
// differs from x86-64's by a few levels: tests/support/golden_frame.h), yet a real fault still
// fails it: a texture swapped for another, on the small sprites too, and the mirrored pass gone.
// Beyond 8 levels they put 199,590, 51,581 and 19,572 pixels, the limit being 1,536.
namespace {

void floorGetsTheEnvironmentMap(int frame) {
    if (frame == 0) {
        floorTexture.load(environmentTextureFile);
    }
}

void sparksGetTheFloorTexture(int frame) {
    if (frame == 0) {
        sparkTexture.load(floorTextureFile);
    }
}

// Everything below the floor plane clipped away: the reflections, sparks, arc and horns
// mirrored under the floor, are not drawn. The plane is given in the frame's camera (initScene's
// translation and the frame's sway, as renderFrame turns it); the spin about the vertical axis
// leaves it where it is.
void mirroredPassMissing(int frame) {
    if (frame == 0) {
        return;
    }
    const float seconds = golden::step * static_cast<float>(frame);
    const double sway = std::sin(static_cast<double>(seconds) * 0.5) * 10.0 + 25.0;
    glPushMatrix();
    glRotatef(static_cast<float>(sway), 1.0f, 0.0f, 0.0f);
    const GLdouble aboveTheFloor[4] = {0.0, 1.0, 0.0, 0.001};
    glClipPlane(GL_CLIP_PLANE0, aboveTheFloor);
    glPopMatrix();
    glEnable(GL_CLIP_PLANE0);
}

struct Fault {
    const char* name;
    golden::Fault change;
};

// Named in the test's output as in its name.
void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

// One fault per test, each in a process of its own: the scene's state runs on from one
// rendering to the next, so a second one in the same process would differ anyway.
class GoldenFrameFault : public ::testing::TestWithParam<Fault> {};

} // namespace

TEST_P(GoldenFrameFault, FailsTheComparison) {
    RgbImage goldenFrame;
    ASSERT_TRUE(readPng(golden::framePath(), &goldenFrame)) << golden::framePath();
    const RgbImage frame = golden::renderFrames(1, GetParam().change);
    ASSERT_FALSE(frame.pixels.empty());
    const ::testing::AssertionResult match = golden::matchesGoldenFrame(frame, goldenFrame);
    EXPECT_FALSE(match) << match.message();
    // How far the fault is from passing, for the record.
    std::printf("%s\n", match.message());
}

INSTANTIATE_TEST_SUITE_P(
    GoldenFrame, GoldenFrameFault,
    ::testing::Values(Fault{"FloorWithTheEnvironmentMap", floorGetsTheEnvironmentMap},
                      Fault{"SparksWithTheFloorTexture", sparksGetTheFloorTexture},
                      Fault{"MirroredPassMissing", mirroredPassMissing}),
    [](const ::testing::TestParamInfo<Fault>& fault) { return std::string(fault.param.name); });
