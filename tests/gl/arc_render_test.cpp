// The core on a real Mesa context: a few frames at 640 x 480, then the picture and the state.
#include "core/host.h"
#include "core/opengl.h"
#include "effects/arc.h"
#include "host/headless/headless_context.h"
#include "scene/scene.h"
#include "tests/support/rgb_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testimage::Rgb;
using testimage::rgbAt;

TEST(ArcRender, AVioletAdditiveBandAcrossABlackPicture) {
    HeadlessContext context;
    ASSERT_TRUE(context.open(640, 480)) << context.error();
    windowWidth = 640;
    windowHeight = 480;
    ASSERT_TRUE(initScene());
    for (int i = 1; i <= 5; ++i) {
        frameDelta = 0.016f;
        elapsedSeconds = 0.016f * static_cast<float>(i);
        renderFrame();
    }
    const auto image = context.readPixels();

    // The top corners are black background (the floor fills the bottom ones).
    for (auto [x, y] : {std::pair{2, 2}, {637, 2}}) {
        const Rgb p = rgbAt(image, 640, x, y);
        EXPECT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
    }

    // Somewhere in the middle rows there are arc pixels, blue-dominant violet, and brighter
    // where strands overlap than a single strand's (26, 15, 51). The electrodes and the floor
    // (the grey checkerboard here, with no data files) are not violet.
    int violet = 0;
    int brightest = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb p = rgbAt(image, 640, x, y);
            if (!(p.b > p.r && p.r > p.g)) {
                continue;
            }
            ++violet;
            brightest = std::max(brightest, p.b);
            EXPECT_GT(y, 40) << "arc pixel far above the middle";
            EXPECT_LT(y, 440) << "arc pixel far below the middle";
        }
    }
    EXPECT_GT(violet, 500);
    EXPECT_GT(brightest, 60) << "overlapping strands add up";

    // The state the frame leaves: additive blending on, depth writes on, depth test on.
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, depthMask = GL_FALSE, texturing = GL_FALSE;
    glGetBooleanv(GL_BLEND, &blend);
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_TEXTURE_2D, &texturing);
    GLint src = 0, dst = 0, depth = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_TRUE(blend);
    EXPECT_TRUE(depthTest);
    EXPECT_TRUE(depthMask);
    EXPECT_TRUE(texturing);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
