// The viewport step of a size change: the size goes to GL as given, except a height of 0.
#include "host/viewport.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <string>

TEST(ResizeViewport, PassesTheSizeAndLiftsAZeroHeightToOne) {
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
        resizeViewport(c.width, c.height);
        ASSERT_EQ(recgl::texts().size(), 1U);
        EXPECT_EQ(recgl::texts()[0], c.call) << c.width << " x " << c.height;
    }
}
