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
