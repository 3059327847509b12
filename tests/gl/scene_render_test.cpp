// The whole frame on Mesa: opaque sphere-mapped electrodes, their reflections and the mirrored
// sparks and arc under the half-transparent floor, and the opaque floor of textureFlag 0.
//
// Solid-colour textures and a flattened arc make every expected pixel a known number; still
// frames (frameDelta 0) let the same picture be drawn again with one spark taken away.
#include "tests/gl/scene_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using sceneview::Picture;
using sceneview::Rgb;

namespace {

constexpr float tilt = 25.0f; // the sway at elapsedSeconds 0; the spin is 0 too

// Centres of the horns' third ring: inside the solid, on the standing copies and reflections.
constexpr float hornX = 1.3257f;
constexpr float hornY = 0.4274f;

class SceneRender : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(context.open(sceneview::width, sceneview::height)) << context.error();
        windowWidth = sceneview::width;
        windowHeight = sceneview::height;
        elapsedSeconds = 0.0f;
        textureFlag = 1;
        ASSERT_TRUE(initScene());
        sceneview::makeSolid(floorTexture, 51, 51, 51);      // 0.2
        sceneview::makeSolid(environmentTexture, 0, 204, 0); // 0.8 green
        sceneview::makeSolid(sparkTexture, 128, 128, 128);   // about half
        sceneview::flattenArc();
        sceneview::clearSparks();
    }

    Rgb at(float x, float y, float z) const {
        const auto p = sceneview::project(tilt, x, y, z);
        return picture.at(p[0], p[1]);
    }

    // The brightest pixel (by green) in a short column around a scene point: the flat arc is
    // a ribbon only two or three pixels high.
    Rgb brightestNear(float x, float y, float z) const {
        const auto p = sceneview::project(tilt, x, y, z);
        Rgb best{0, 0, 0};
        for (int row = p[1] - 4; row <= p[1] + 4; ++row) {
            const Rgb c = picture.at(p[0], row);
            if (c.g > best.g) {
                best = c;
            }
        }
        return best;
    }

    HeadlessContext context;
    Picture picture;
};

void expectNear(Rgb actual, Rgb expected, int tolerance, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

Rgb minus(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
Rgb half(Rgb a) {
    return {a.r / 2, a.g / 2, a.b / 2};
}

} // namespace

TEST_F(SceneRender, ReflectionsShowThroughTheFloorAtHalfStrength) {
    picture = sceneview::stillFrame(context);
    // The standing horns are opaque: the environment map's colour exactly, no floor behind.
    const Rgb standing = at(-hornX, hornY, 0.0f);
    expectNear(standing, {0, 204, 0}, 1, "left horn");
    expectNear(at(hornX, hornY, 0.0f), {0, 204, 0}, 1, "right horn");

    // The bare floor: half of its texture over black.
    const Rgb floor = at(0.0f, 0.0f, 1.5f);
    expectNear(floor, {26, 26, 26}, 2, "bare floor");

    // Under it, the horns' own reflections and the mirrored arc at half strength.
    for (const float x : {-hornX, hornX}) {
        expectNear(minus(at(x, -hornY, 0.0f), floor), half(standing), 3, "horn reflection");
    }
    const Rgb arc = brightestNear(0.0f, 0.975f, 0.0f);
    EXPECT_GT(arc.g, 200) << "sixteen strands on one line add up";
    expectNear(minus(brightestNear(0.0f, -0.975f, 0.0f), floor), half(arc), 3, "arc reflection");
}

TEST_F(SceneRender, WithTextureFlagZeroTheFloorCoversEveryReflection) {
    textureFlag = 0;
    picture = sceneview::stillFrame(context);
    // Nothing has switched texturing on yet in the run's first frame: the horns are flat white.
    expectNear(at(-hornX, hornY, 0.0f), {255, 255, 255}, 0, "untextured left horn");
    picture = sceneview::stillFrame(context);
    // (0.3, 0.25, 0.3) times the texture's 0.2, opaque.
    const Rgb floor{15, 13, 15};
    expectNear(at(0.0f, 0.0f, 1.5f), floor, 1, "bare floor");
    expectNear(at(-hornX, -hornY, 0.0f), floor, 1, "left horn reflection");
    expectNear(at(hornX, -hornY, 0.0f), floor, 1, "right horn reflection");
    expectNear(brightestNear(0.0f, -0.975f, 0.0f), floor, 1, "arc reflection");
    // From then on they are textured: the arc leaves texturing on at the end of each frame.
    expectNear(at(-hornX, hornY, 0.0f), {0, 204, 0}, 1, "left horn");
}

TEST_F(SceneRender, MirroredSparksShowOnlyWhereTheFloorDoesNotCoverThem) {
    // Spark 0 hangs over the floor; spark 1 far behind it, so that its mirror image is seen
    // past the floor's far edge, against the background.
    const float over[3] = {0.3f, 0.4f, 1.0f};
    const float beyond[3] = {0.3f, 0.1f, -3.0f};
    for (const int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        textureFlag = flag;
        sceneview::placeSpark(0, over[0], over[1], over[2]);
        sceneview::placeSpark(1, beyond[0], beyond[1], beyond[2]);
        const Picture with = sceneview::stillFrame(context);
        sceneview::clearSparks();
        picture = sceneview::stillFrame(context);
        const auto spark = [&](float x, float y, float z) {
            const auto p = sceneview::project(tilt, x, y, z);
            return minus(with.at(p[0], p[1]), picture.at(p[0], p[1]));
        };

        // The direct images: the spark's colour (0.7, 0.6, 1.0) times the half-grey sprite.
        const Rgb direct = spark(over[0], over[1], over[2]);
        expectNear(direct, {89, 77, 128}, 3, "spark over the floor");
        expectNear(spark(beyond[0], beyond[1], beyond[2]), direct, 2, "spark behind the floor");

        // Past the floor's edge the mirror image is at full strength: there is no floor there.
        expectNear(at(beyond[0], -beyond[1], beyond[2]), {0, 0, 0}, 0, "background");
        expectNear(spark(beyond[0], -beyond[1], beyond[2]), direct, 2, "mirror past the floor");

        // Under the floor: half strength through the textured floor, nothing through the
        // opaque one.
        const Rgb under = spark(over[0], -over[1], over[2]);
        if (flag != 0) {
            expectNear(under, half(direct), 3, "mirror under the floor");
        } else {
            expectNear(under, {0, 0, 0}, 0, "mirror under the opaque floor");
        }
    }
}
