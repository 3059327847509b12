// One fixed frame of the real scene, with the real data files, against a committed picture.
//
// 330 frames of 1/60 s: 5.5 s in, the camera has turned 165 degrees and shows both horns, the
// arc and its reflection, and sparks spraying, falling and sliding in both images. Mesa's
// llvmpipe gives the same pixels on one build; the tolerance lets a point release differ by a
// little on a few pixels. Set KESTRUNE_UPDATE_GOLDEN=1 to write the picture anew instead.
#include "tests/gl/scene_view.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int frames = 330;
constexpr float step = 1.0f / 60.0f;
constexpr int channelTolerance = 2;
constexpr double outlierShare = 0.005;

const std::string goldenPath = std::string(KESTRUNE_TEST_DATA_DIR) + "/golden/frame_5_5s.png";

} // namespace

TEST(GoldenFrame, TheSceneAtFiveAndAHalfSecondsMatchesItsPicture) {
    // The program reads its data files by bare name from the current directory.
    ASSERT_EQ(chdir(KESTRUNE_DATA_DIR), 0) << KESTRUNE_DATA_DIR;
    HeadlessContext context;
    ASSERT_TRUE(context.open(sceneview::width, sceneview::height)) << context.error();
    windowWidth = sceneview::width;
    windowHeight = sceneview::height;
    ASSERT_TRUE(initScene());
    for (int i = 1; i <= frames; ++i) {
        frameDelta = step;
        elapsedSeconds = step * static_cast<float>(i);
        renderFrame();
    }
    glFinish();
    RgbImage frame{sceneview::width, sceneview::height, context.readPixels()};

    const char* update = std::getenv("KESTRUNE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(writePng(goldenPath, frame)) << goldenPath;
        GTEST_SKIP() << "wrote " << goldenPath;
    }

    RgbImage golden;
    ASSERT_TRUE(readPng(goldenPath, &golden))
        << goldenPath << " is missing; KESTRUNE_UPDATE_GOLDEN=1 writes it";
    ASSERT_EQ(golden.width, frame.width);
    ASSERT_EQ(golden.height, frame.height);
    std::size_t off = 0;
    int worst = 0;
    for (std::size_t p = 0; p < frame.pixels.size(); p += 3) {
        int pixelWorst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            pixelWorst = std::max(pixelWorst,
                                  std::abs(int(frame.pixels[p + c]) - int(golden.pixels[p + c])));
        }
        worst = std::max(worst, pixelWorst);
        off += pixelWorst > channelTolerance ? 1 : 0;
    }
    const std::size_t pixels = frame.pixels.size() / 3;
    EXPECT_LE(double(off), outlierShare * double(pixels))
        << off << " of " << pixels << " pixels differ by more than " << channelTolerance
        << " (worst " << worst << ")";
}
