// The core over the GL 1.1 layer over GLES 3, against the pictures desktop GL 1.1 makes of the
// same frames (the GL suite's golden pictures, tests/gl/golden_frame_test.cpp): the golden
// frame, textured and with textureFlag 0. Shading paths differ a little between the two (the
// layer transforms on the CPU), so the bar is wider than the golden frame's own: at most 1 % of
// the pixels off by more than 8 in a channel.
#include "gl11/layer.h"
#include "tests/support/golden_frame.h"
#include "tests/support/golden_render.h"
#include "tools/png/png_file.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int layerTolerance = 8;
constexpr double layerShare = 0.01;

void checkAgainstDesktop(int textureFlagValue, const std::string& desktopPath) {
    const RgbImage frame = golden::renderFrames(textureFlagValue);
    ASSERT_FALSE(frame.pixels.empty());
    RgbImage desktopFrame;
    ASSERT_TRUE(readPng(desktopPath, &desktopFrame)) << desktopPath;
    const auto result = golden::matchesGoldenFrame(frame, desktopFrame, layerTolerance, layerShare);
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

// A context lost and given back, as WebGL does: halfway through the golden frame's frames the
// layer reopens, and every GLES object it had before is then deleted behind its back, so a
// texture, program or buffer it failed to make again would draw wrong. The last frame must
// still match desktop GL's golden frame.
TEST(CoreOverLayer, AfterReopenTheGoldenFrameStillMatchesDesktopGl) {
    ASSERT_EQ(chdir(KESTRUNE_DATA_DIR), 0) << KESTRUNE_DATA_DIR;
    HeadlessContext context;
    ASSERT_TRUE(context.open(golden::width, golden::height)) << context.error();
    windowWidth = golden::width;
    windowHeight = golden::height;
    textureFlag = 1;
    ASSERT_TRUE(initScene());
    const auto frame = [](int i) {
        frameDelta = golden::step;
        elapsedSeconds = golden::step * static_cast<float>(i);
        renderFrame();
    };
    const int half = golden::frames / 2;
    for (int i = 1; i <= half; ++i) {
        frame(i);
    }
    gl11::flush();
    // The objects of "the lost context": the small names GLES has given out so far.
    std::vector<GLuint> textures;
    std::vector<GLuint> buffers;
    std::vector<GLuint> programs;
    std::vector<GLuint> arrays;
    for (GLuint name = 1; name < 64; ++name) {
        if (glIsTexture(name) == GL_TRUE) {
            textures.push_back(name);
        }
        if (glIsBuffer(name) == GL_TRUE) {
            buffers.push_back(name);
        }
        if (glIsProgram(name) == GL_TRUE) {
            programs.push_back(name);
        }
        if (glIsVertexArray(name) == GL_TRUE) {
            arrays.push_back(name);
        }
    }
    ASSERT_GE(textures.size(), 3U);
    // A new context's state is its own: reopen sets again what the layer relies on, the
    // viewport included, and the stray state here must not show.
    glViewport(0, 0, 1, 1);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    ASSERT_TRUE(gl11::reopen()) << gl11::lastError();
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    for (const GLuint program : programs) {
        glDeleteProgram(program);
    }
    for (int i = half + 1; i <= golden::frames; ++i) {
        frame(i);
    }
    const RgbImage drawn{golden::width, golden::height, context.readPixels()};
    RgbImage desktopFrame;
    ASSERT_TRUE(readPng(golden::framePath(), &desktopFrame));
    const auto result = golden::matchesGoldenFrame(drawn, desktopFrame, layerTolerance, layerShare);
    EXPECT_TRUE(result);
    std::printf("after reopen, against %s: %s\n", golden::framePath().c_str(), result.message());
}
