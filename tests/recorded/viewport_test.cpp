// A size change: the size is stored as given, and goes to GL as given except a height of 0.
#include "core/host.h"
#include "host/host_kit.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <string>

TEST(ClientSizeChanged, StoresTheSizeAndLiftsAZeroHeightToOneInTheViewportOnly) {
    const struct {
        int width;
        int height;
        const char* call;
    } cases[] = {
        {640, 480, "glViewport(0, 0, 640, 480)"},
        {0, 0, "glViewport(0, 0, 0, 1)"}, // minimised
        {800, 0, "glViewport(0, 0, 800, 1)"},
        {1, 1, "glViewport(0, 0, 1, 1)"},
    };
    for (const auto& c : cases) {
        recgl::reset();
        clientSizeChanged(c.width, c.height);
        ASSERT_EQ(recgl::texts().size(), 1U);
        EXPECT_EQ(recgl::texts()[0], c.call) << c.width << " x " << c.height;
        // The stored height keeps its 0: initScene guards its own division.
        EXPECT_EQ(windowWidth, c.width);
        EXPECT_EQ(windowHeight, c.height);
    }
}

// The page's reshape: the projection alone takes the new aspect; the camera's modelview, the
// viewport and the stored size stay as they were, and the modelview is current again after it.
TEST(SetProjectionAspect, ReplacesOnlyTheProjectionAndLeavesTheModelviewCurrent) {
    const struct {
        int width;
        int height;
        double aspect;
    } cases[] = {
        {390, 844, 390.0 / 844.0}, // a phone upright
        {844, 390, 844.0 / 390.0}, // turned
        {640, 0, 640.0},           // a zero height counts as 1, as at start-up
    };
    for (const auto& c : cases) {
        recgl::reset();
        windowWidth = 640;
        windowHeight = 480;
        setProjectionAspect(c.width, c.height);
        const auto texts = recgl::texts();
        ASSERT_EQ(texts.size(), 4U) << c.width << " x " << c.height;
        EXPECT_EQ(texts[0], "glMatrixMode(5889)");
        EXPECT_EQ(texts[1], "glLoadIdentity()");
        EXPECT_EQ(recgl::calls()[2].name, "gluPerspective");
        EXPECT_DOUBLE_EQ(recgl::calls()[2].args[0], 55.0);
        EXPECT_DOUBLE_EQ(recgl::calls()[2].args[1], c.aspect);
        EXPECT_EQ(texts[3], "glMatrixMode(5888)");
        EXPECT_EQ(windowWidth, 640);
        EXPECT_EQ(windowHeight, 480);
    }
}
