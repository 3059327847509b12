// Texture on a real Mesa context: what the textures hold, read back with glGetTexImage.
#include "core/data_files.h"
#include "core/host.h"
#include "core/opengl.h"
#include "host/headless/headless_context.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "tests/support/test_files.h"
#include "tests/support/texture_levels.h"
#include "textures/jpeg_file.h"
#include "textures/texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using testfiles::jpegFixture;
using testfiles::pixelsOf;
using texturelevels::hasFullMipmapChain;
using texturelevels::levelSize;
using texturelevels::texels;

class TextureOnMesa : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(context.open(64, 64)) << context.error(); }
    HeadlessContext context;
};

} // namespace

// Missing, unreadable and oversized files all end as the 2 x 2 checkerboard, with a full
// (two-level) mipmap chain.
TEST_F(TextureOnMesa, FilesThatCannotBeDecodedGiveTheCheckerboard) {
    for (const char* name : {"no-such-file.jpg", "empty.jpg", "not-a-jpeg.jpg", "cut-in-data.jpg",
                             "cmyk.jpg", "claims-65535x65535.jpg"}) {
        SCOPED_TRACE(name);
        Texture texture;
        EXPECT_FALSE(texture.load(jpegFixture(name).c_str()));
        EXPECT_EQ(texture.width, 2);
        EXPECT_EQ(texture.height, 2);
        EXPECT_EQ(levelSize(0, GL_TEXTURE_WIDTH), 2);
        EXPECT_EQ(texels(0, GL_LUMINANCE), (std::vector<unsigned char>{0, 255, 255, 0}));
        EXPECT_TRUE(hasFullMipmapChain());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// 37 texels of 3 bytes make rows of 111 bytes. GLU scales the image to a power of two, so the
// texture is compared with the same pixels given to GLU tightly packed by hand; under GL's
// default alignment of 4 the rows would be read skewed.
TEST_F(TextureOnMesa, AnOddWidthImageArrivesTexelExact) {
    const JpegFileImage image = decodeJpegFile(jpegFixture("odd-37x23.jpg").c_str());
    ASSERT_TRUE(image.decoded);
    ASSERT_EQ(image.bytes, 37u * 23u * 3u);

    GLuint reference = 0;
    glGenTextures(1, &reference);
    glBindTexture(GL_TEXTURE_2D, reference);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                      image.pixels.get());
    std::vector<std::vector<unsigned char>> expected;
    for (GLint level = 0; levelSize(level, GL_TEXTURE_WIDTH) > 0; ++level) {
        expected.push_back(texels(level, GL_RGB));
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // the loader must set what it needs itself

    Texture texture;
    ASSERT_TRUE(texture.load(jpegFixture("odd-37x23.jpg").c_str()));
    EXPECT_EQ(texture.width, 37);
    EXPECT_EQ(texture.height, 23);
    ASSERT_TRUE(hasFullMipmapChain());
    for (GLint level = 0; level < GLint(expected.size()); ++level) {
        EXPECT_EQ(texels(level, GL_RGB), expected[level]) << "level " << level;
    }
    glDeleteTextures(1, &reference);
}

// The start-up loads: in the data directory, initScene gives each scene texture its file's
// image unscaled (all are powers of two) with its mipmaps, and leaves sparkTexture bound.
TEST_F(TextureOnMesa, InitSceneLoadsTheThreeDataFiles) {
    ASSERT_EQ(chdir(KESTRUNE_DATA_DIR), 0);
    windowWidth = 64;
    windowHeight = 64;
    ASSERT_TRUE(initScene());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), sparkTexture.textureId - 1);

    const std::pair<Texture*, const char*> scene[] = {{&floorTexture, floorTextureFile},
                                                      {&environmentTexture, environmentTextureFile},
                                                      {&sparkTexture, sparkTextureFile}};
    for (const auto& [texture, name] : scene) {
        SCOPED_TRACE(name);
        const JpegFileImage image = decodeJpegFile(name);
        ASSERT_TRUE(image.decoded);
        EXPECT_STREQ(texture->fileName, name);
        EXPECT_EQ(texture->width, image.width);
        EXPECT_EQ(texture->height, image.height);
        texture->bind();
        EXPECT_EQ(texels(0, GL_RGB), pixelsOf(image));
        EXPECT_TRUE(hasFullMipmapChain());
    }
}

TEST_F(TextureOnMesa, LoadingAgainDeletesTheTextureHeldBefore) {
    Texture texture;
    texture.load(jpegFixture("gray.jpg").c_str());
    const GLuint first = texture.textureId - 1;
    ASSERT_TRUE(glIsTexture(first));

    ASSERT_TRUE(texture.load(jpegFixture("odd-37x23.jpg").c_str()));
    const GLuint second = texture.textureId - 1;
    if (second != first) {
        EXPECT_FALSE(glIsTexture(first));
    }
    EXPECT_TRUE(glIsTexture(second));
    EXPECT_EQ(levelSize(0, GL_TEXTURE_WIDTH), 32); // 37 x 23 scaled, not gray's checkerboard
}

// A second release must not delete a name GL has since handed to someone else.
TEST_F(TextureOnMesa, ReleasingTwiceLeavesOtherTexturesAlone) {
    Texture texture;
    texture.load(jpegFixture("gray.jpg").c_str());
    const GLuint name = texture.textureId - 1;
    texture.release();
    EXPECT_EQ(texture.textureId, 0u);
    EXPECT_FALSE(glIsTexture(name));

    Texture other;
    other.load(jpegFixture("gray.jpg").c_str());
    texture.release();
    EXPECT_TRUE(glIsTexture(other.textureId - 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// As at exit, after the host has let go of its context: the delete reaches nothing.
TEST_F(TextureOnMesa, DestroyingWithNoContextCurrentIsHarmless) {
    {
        Texture texture;
        texture.load(jpegFixture("odd-37x23.jpg").c_str());
        context.releaseCurrent();
    }
    context.makeCurrent();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureOnMesa, NamesAreKeptUpTo63CharactersAndCutBeyond) {
    const std::string name63(63, 'a');
    Texture texture;
    texture.create(name63.c_str());
    EXPECT_EQ(std::string(texture.fileName), name63);
    EXPECT_EQ(texture.fileName[63], '\0');

    const std::string name64 = std::string(63, 'b') + "c";
    texture.create((name64 + "tail").c_str());
    EXPECT_EQ(std::string(texture.fileName), std::string(63, 'b'));
}
