// One fixed frame of the real scene, with the real data files, against a committed picture
// (tests/support/golden_frame.h).
//
// 5.5 s in, the camera has turned 165 degrees and shows both horns, the arc and its reflection,
// and sparks spraying, falling and sliding in both images. Set KESTRUNE_UPDATE_GOLDEN=1 to
// write the picture anew instead.
#include "core/host.h"
#include "core/opengl.h"
#include "host/headless/headless_context.h"
#include "scene/scene.h"
#include "tests/support/golden_frame.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(GoldenFrame, TheSceneAtFiveAndAHalfSecondsMatchesItsPicture) {
    // The program reads its data files by bare name from the current directory.
    ASSERT_EQ(chdir(KESTRUNE_DATA_DIR), 0) << KESTRUNE_DATA_DIR;
    HeadlessContext context;
    ASSERT_TRUE(context.open(golden::width, golden::height)) << context.error();
    windowWidth = golden::width;
    windowHeight = golden::height;
    ASSERT_TRUE(initScene());
    for (int i = 1; i <= golden::frames; ++i) {
        frameDelta = golden::step;
        elapsedSeconds = golden::step * static_cast<float>(i);
        renderFrame();
    }
    glFinish();
    RgbImage frame{golden::width, golden::height, context.readPixels()};

    const std::string goldenPath = golden::framePath();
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
