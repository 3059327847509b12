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
// At 4:3 and wider the view is 55 degrees high; narrower it keeps the 4:3 view's width, so its
// height grows: tan(fovy / 2) * aspect stays (4 / 3) * tan(27.5 degrees).
TEST(SetProjectionAspect, ReplacesOnlyTheProjectionAndKeepsThe43ViewsWidthWhenNarrower) {
    const struct {
        int width;
        int height;
        double aspect;
        double fieldOfView;
    } cases[] = {
        {640, 480, 640.0 / 480.0, 55.0},          // the scene's own shape
        {844, 390, 844.0 / 390.0, 55.0},          // a phone turned: wider keeps the height
        {640, 0, 640.0, 55.0},                    // a zero height counts as 1, as at start-up
        {480, 640, 480.0 / 640.0, 85.565590112},  // 3:4
        {300, 300, 1.0, 69.528210079},            // square
        {390, 844, 390.0 / 844.0, 112.693156138}, // a phone upright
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
        EXPECT_NEAR(recgl::calls()[2].args[0], c.fieldOfView, 1e-6) << c.width << " x " << c.height;
        EXPECT_NEAR(pageFieldOfView(c.width, c.height), c.fieldOfView, 1e-6);
        EXPECT_DOUBLE_EQ(recgl::calls()[2].args[1], c.aspect);
        EXPECT_EQ(texts[3], "glMatrixMode(5888)");
        EXPECT_EQ(windowWidth, 640);
        EXPECT_EQ(windowHeight, 480);
    }
}
