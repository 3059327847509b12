// Texture against the recording GL: the exact calls of create and of both uploads, and what
// each upload hands to GLU.
#include "core/data_files.h"
#include "core/host.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_files.h"
#include "textures/texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using testfiles::jpegFixture;
using testfiles::readAll;

// create's calls for a texture that gets GL name `name`.
std::vector<std::string> createCalls(int name) {
    const std::string n = std::to_string(name);
    return {
        "glGenTextures(1)",
        "glBindTexture(3553, " + n + ")",
        "glTexParameterf(3553, 10242, 10497)", // wrap s: repeat
        "glTexParameterf(3553, 10243, 10497)", // wrap t: repeat
        "glTexParameterf(3553, 10240, 9729)",  // magnification: linear
        "glTexParameterf(3553, 10241, 9985)",  // minification: linear within the nearest mipmap
    };
}

class TextureCalls : public ::testing::Test {
  protected:
    void SetUp() override { recgl::reset(); }
};

} // namespace

TEST_F(TextureCalls, ConstructionAndAnEmptyReleaseMakeNoCall) {
    {
        Texture texture;
        texture.release();
        EXPECT_EQ(texture.textureId, 0u);
    }
    EXPECT_TRUE(recgl::calls().empty());
}

TEST_F(TextureCalls, CreateReplacesTheHeldTextureAndLeavesTheNewOneBound) {
    Texture texture;
    texture.create(floorTextureFile);
    EXPECT_EQ(recgl::texts(), createCalls(1));
    EXPECT_EQ(texture.textureId, 2u);
    EXPECT_STREQ(texture.fileName, floorTextureFile);

    const std::size_t before = recgl::calls().size();
    texture.create(environmentTextureFile);
    std::vector<std::string> expected = {"glDeleteTextures(1, 1)"};
    for (const std::string& call : createCalls(2)) {
        expected.push_back(call);
    }
    EXPECT_EQ(recgl::texts(before), expected);
    EXPECT_EQ(recgl::state().liveTextures, std::vector<unsigned>{2});
    EXPECT_EQ(recgl::state().boundTexture, 2u);
}

TEST_F(TextureCalls, AnImageGoesUpAsTightlyPackedRgbWithItsMipmaps) {
    Texture texture;
    ASSERT_TRUE(texture.load(jpegFixture("odd-37x23.jpg").c_str()));
    std::vector<std::string> expected = createCalls(1);
    expected.push_back("glPixelStorei(3317, 1)");
    expected.push_back("gluBuild2DMipmaps(3553, 3, 37, 23, 6407, 5121)");
    EXPECT_EQ(recgl::texts(), expected);
    EXPECT_EQ(texture.width, 37);
    EXPECT_EQ(texture.height, 23);

    const recgl::TextureImage& image = recgl::state().images.at(1);
    EXPECT_EQ(image.unpackAlignment, 1);
    EXPECT_EQ(image.pixels, readAll(jpegFixture("odd-37x23.rgb")));
}

// Whichever step fails (the size read, the loader's bounds on the buffer, the decoding), the
// upload is the same checkerboard.
TEST_F(TextureCalls, AnUnreadableFileGoesUpAsTheLuminanceCheckerboard) {
    for (const char* name : {"no-such-file.jpg", "claims-65535x65535.jpg", "cut-in-data.jpg"}) {
        SCOPED_TRACE(name);
        recgl::reset();
        Texture texture;
        EXPECT_FALSE(texture.load(jpegFixture(name).c_str()));
        std::vector<std::string> expected = createCalls(1);
        expected.push_back("glPixelStorei(3317, 1)");
        expected.push_back("gluBuild2DMipmaps(3553, 1, 2, 2, 6409, 5121)");
        EXPECT_EQ(recgl::texts(), expected);
        EXPECT_EQ(texture.width, 2);
        EXPECT_EQ(texture.height, 2);

        const recgl::TextureImage& image = recgl::state().images.at(1);
        EXPECT_EQ(image.unpackAlignment, 1);
        EXPECT_EQ(image.pixels, (std::vector<unsigned char>{0, 255, 255, 0}));
    }
}

// Start-up in the data directory: the three files load in the order floor, environment,
// spark, each as an RGB image of its own size, and the spark's texture stays bound.
TEST_F(TextureCalls, InitSceneLoadsTheThreeDataFilesInOrder) {
    ASSERT_EQ(chdir(KESTRUNE_DATA_DIR), 0);
    windowWidth = 640;
    windowHeight = 480;
    ASSERT_TRUE(initScene());
    std::vector<std::string> uploads;
    for (const recgl::Call& call : recgl::calls()) {
        if (call.name == "gluBuild2DMipmaps") {
            uploads.push_back(call.text());
        }
    }
    EXPECT_EQ(uploads, (std::vector<std::string>{
                           "gluBuild2DMipmaps(3553, 3, 256, 256, 6407, 5121)",
                           "gluBuild2DMipmaps(3553, 3, 256, 256, 6407, 5121)",
                           "gluBuild2DMipmaps(3553, 3, 64, 64, 6407, 5121)",
                       }));
    EXPECT_EQ(recgl::state().boundTexture, 3u);
    EXPECT_STREQ(floorTexture.fileName, floorTextureFile);
    EXPECT_STREQ(environmentTexture.fileName, environmentTextureFile);
    EXPECT_STREQ(sparkTexture.fileName, sparkTextureFile);
    EXPECT_EQ(floorTexture.textureId, 2u);
    EXPECT_EQ(environmentTexture.textureId, 3u);
    EXPECT_EQ(sparkTexture.textureId, 4u);
}
