// The offscreen context itself: several in one process share EGL's one surfaceless display, so
// closing one must leave the others drawing.
#include "host/headless/headless_context.h"
#include "core/opengl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Clears the current context to a colour and reads back its first pixel.
std::vector<unsigned char> clearAndReadCorner(const HeadlessContext& context, float r, float g,
                                              float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto pixels = context.readPixels();
    return {pixels[0], pixels[1], pixels[2]};
}

} // namespace

TEST(HeadlessContext, ClosingOneLeavesAnotherDrawing) {
    HeadlessContext first;
    HeadlessContext second;
    ASSERT_TRUE(first.open(16, 16)) << first.error();
    ASSERT_TRUE(second.open(32, 32)) << second.error();

    first.close();
    second.makeCurrent();
    EXPECT_FALSE(second.renderer().empty()) << "no context current after the other closed";
    EXPECT_EQ(clearAndReadCorner(second, 1.0f, 0.0f, 1.0f),
              (std::vector<unsigned char>{255, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(HeadlessContext, OpensAgainAfterTheLastOneClosed) {
    {
        HeadlessContext earlier;
        ASSERT_TRUE(earlier.open(16, 16)) << earlier.error();
    }
    HeadlessContext later;
    ASSERT_TRUE(later.open(16, 16)) << later.error();
    EXPECT_FALSE(later.renderer().empty());
    EXPECT_EQ(clearAndReadCorner(later, 0.0f, 1.0f, 0.0f), (std::vector<unsigned char>{0, 255, 0}));
}
