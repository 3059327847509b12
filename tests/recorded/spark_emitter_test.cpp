// SparkEmitter against the recording GL: spawning, ageing, fading and the drawn squares.
#include "effects/frand.h"
#include "effects/spark_emitter.h"
#include "tests/support/recording_gl.h"
#include "tests/support/reference_random.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float pi = 3.14159265f;

class Sparks : public ::testing::Test {
  protected:
    void SetUp() override {
        // The restart has to come before a test builds its emitter, because the constructor
        // already draws. A fresh ReferenceRandom then runs in step with frand from the first age
        // on.
        resetRandom();
        recgl::reset();
    }

    // A one-spark emitter with a spark in flight, placed by hand.
    static void place(SparkEmitter& e, float life, float age) {
        e.life[0] = life;
        e.age[0] = age;
        e.spawnX[0] = -1.0f;
        e.spawnY[0] = 1.0f;
        e.spawnZ[0] = 0.0f;
        e.velocityX[0] = 1.0f;
        e.velocityY[0] = 0.5f;
        e.velocityZ[0] = 0.0f;
    }

    // Flattens the eleven per-spark arrays into one vector, so a single == checks them all bit for
    // bit. The anchor and drift are not part of it.
    static std::vector<float> snapshot(const SparkEmitter& e) {
        std::vector<float> all;
        for (const auto* array : {&e.spawnX, &e.spawnY, &e.spawnZ, &e.velocityX, &e.velocityY,
                                  &e.velocityZ, &e.life, &e.age, &e.red, &e.green, &e.blue}) {
            all.insert(all.end(), array->get(), array->get() + e.count);
        }
        return all;
    }
};

} // namespace

TEST_F(Sparks, ANewEmitterHasOneRandomNegativeAgePerSparkAndDrawsNothing) {
    SparkEmitter e(48);
    testrandom::ReferenceRandom reference;
    for (int i = 0; i < 48; ++i) {
        EXPECT_EQ(e.age[i], reference.next(-0.5f)) << i;
        EXPECT_EQ(e.life[i], 0.0f);
        EXPECT_EQ(e.red[i], 0.4f);
        EXPECT_EQ(e.green[i], 0.2f);
        EXPECT_EQ(e.blue[i], 1.0f);
    }
    // One further draw from each generator agrees only if both have advanced equally far, so this
    // catches a surplus or missing draw. The tests below end their counts the same way.
    EXPECT_EQ(frand(1.0f), reference.next(1.0f)) << "exactly one draw per spark";
    e.draw();
    EXPECT_TRUE(recgl::calls().empty());
}

TEST_F(Sparks, TheFirstUpdateSpawnsExactlyTheSparksWhoseAgePassesZero) {
    SparkEmitter e(48);
    const std::vector<float> initial(e.age.get(), e.age.get() + 48);
    // Sorting a copy keeps initial in spark order, which the loop below needs to pair ages with
    // indices.
    std::vector<float> sorted = initial;
    std::sort(sorted.begin(), sorted.end());
    const float dt = -sorted[24]; // brings one spark (at least) to age exactly 0
    e.setAnchor(-1.0f, 1.0f, 0.0f);
    e.setDrift(0.5f, 0.0f, 0.0f);
    e.update(dt);

    testrandom::ReferenceRandom reference;
    // Passes over the constructor's 48 age draws, so the next number is the first spawn's life.
    reference.skip(48);
    int spawned = 0;
    for (int i = 0; i < 48; ++i) {
        // The comparison is strict: a spark landing on exactly 0 keeps waiting. It must take no
        // reference numbers either, or each later spawn would be compared with the wrong draws.
        if (!(initial[i] + dt > 0.0f)) {
            EXPECT_EQ(e.life[i], 0.0f) << i;
            EXPECT_EQ(e.age[i], initial[i] + dt) << i;
            continue;
        }
        ++spawned;
        // Four draws per spawn, in index order: life, speed, azimuth, elevation.
        EXPECT_EQ(e.life[i], reference.next(0.5f) + 0.5f) << i;
        EXPECT_EQ(e.age[i], 0.0f);
        // Separate statements fix the order of the draws; inside one expression C++ would leave it
        // open.
        const float speed = reference.next(2.0f) + 1.0f;
        const float azimuth = reference.next(2.0f * pi);
        const float elevation = reference.next(pi) - pi / 2.0f;
        // Drift is added after the halving: speed 2 with both angles 0 gives 2 * 0.5 + 0.5 = 1.5.
        // The y and z drifts are zero here.
        EXPECT_FLOAT_EQ(e.velocityX[i],
                        std::cos(elevation) * std::cos(azimuth) * speed * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(e.velocityY[i], std::sin(elevation) * speed * 0.5f);
        EXPECT_FLOAT_EQ(e.velocityZ[i], std::cos(elevation) * std::sin(azimuth) * speed * 0.5f);
        EXPECT_EQ(e.spawnX[i], -1.0f);
        EXPECT_EQ(e.spawnY[i], 1.0f);
        EXPECT_EQ(e.spawnZ[i], 0.0f);
    }
    // Ascending order puts indices 25 to 47 above the age that was brought to 0, which makes 23
    // spawns.
    EXPECT_EQ(spawned, 23);
    EXPECT_EQ(frand(1.0f), reference.next(1.0f));

    // A new anchor and drift leave the sparks in flight alone.
    const std::vector<float> before = snapshot(e);
    e.setAnchor(3.0f, 3.0f, 3.0f);
    e.setDrift(-2.0f, 1.0f, 4.0f);
    e.update(0.0f);
    EXPECT_EQ(snapshot(e), before);
}

TEST_F(Sparks, AZeroStepChangesNothingAndDrawsNoRandomNumber) {
    SparkEmitter first(48);
    first.update(0.3f);
    const std::vector<float> before = snapshot(first);
    first.update(0.0f);
    EXPECT_EQ(snapshot(first), before);
    const int afterZeroStep = nextRandom();

    // Replays the same run without the zero step; equal next numbers show that the step took none.
    resetRandom();
    SparkEmitter second(48);
    second.update(0.3f);
    EXPECT_EQ(nextRandom(), afterZeroStep);
}

TEST_F(Sparks, AStepOfOneRespawnsEverySparkOnceAndTheNewSparksShowFromTheNextStep) {
    SparkEmitter e(48);
    e.update(0.3f);
    int spawnedBefore = 0;
    for (int i = 0; i < 48; ++i) {
        spawnedBefore += e.life[i] > 0.0f ? 1 : 0;
    }
    // Both kinds must be present, sparks in flight and sparks still waiting, so that the long step
    // is tried on each.
    ASSERT_GT(spawnedBefore, 0);
    ASSERT_LT(spawnedBefore, 48);

    e.update(1.0f);
    for (int i = 0; i < 48; ++i) {
        EXPECT_EQ(e.age[i], 0.0f) << i;
        EXPECT_GE(e.life[i], 0.5f);
        EXPECT_LT(e.life[i], 1.0f);
    }
    testrandom::ReferenceRandom reference;
    // 48 ages, four draws for each spark spawned by the first step, then four for each of the 48
    // respawns.
    reference.skip(48 + 4 * spawnedBefore + 4 * 48);
    EXPECT_EQ(frand(1.0f), reference.next(1.0f)) << "one respawn per spark";

    e.draw(); // fade exactly 1: just respawned, not drawn
    EXPECT_EQ(recgl::count("glBegin"), 0u);
    // With lives of at least 0.5, an age of 0.01 leaves a fade of 0.98 or more but below 1, so all
    // 48 show.
    e.update(0.01f);
    e.draw();
    EXPECT_EQ(recgl::count("glBegin"), 48u);
}

TEST_F(Sparks, ASparkAtTheEndOfItsLifeIsNotDrawnAndRespawnsOnTheNextStep) {
    SparkEmitter e(1);
    place(e, 0.5f, 0.5f);
    e.draw();
    EXPECT_TRUE(recgl::calls().empty());
    e.update(0.001f);
    EXPECT_EQ(e.age[0], 0.0f);
    // place() set 0.5, so a different value shows that the respawn drew a new velocity as well as
    // clearing the age.
    EXPECT_NE(e.velocityY[0], 0.5f);
}

TEST_F(Sparks, DrawsOneBillboardedSquarePerSparkInItsFadingColour) {
    struct Case {
        float age; // of a life of 1, so fade = 1 - age
        float colour[3];
        float position[3];
    };
    // At fade 0.5 the colour is the base one. Above that it moves towards white: fade 0.75 is
    // halfway, so red is 0.4 + 0.6 * 0.5 = 0.7. Below, it dims in proportion: fade 0.25 halves it.
    // Heights fit 1 + 0.5 * age - 6 * age * age, so age 0.25 gives 1.125 - 0.375 = 0.75, with
    // 0.025 as the lowest value.
    const Case cases[] = {
        {0.25f, {0.7f, 0.6f, 1.0f}, {-0.75f, 0.75f, 0.0f}},
        {0.5f, {0.4f, 0.2f, 1.0f}, {-0.5f, 0.025f, 0.0f}}, // fallen: -0.25 raised to 0.025
        {0.75f, {0.2f, 0.1f, 0.5f}, {-0.25f, 0.025f, 0.0f}},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so the recorder is emptied here to make the call
        // indices start at 0 again.
        recgl::reset();
        resetRandom();
        SparkEmitter e(1);
        place(e, 1.0f, c.age);
        e.draw();
        const auto& calls = recgl::calls();
        ASSERT_EQ(calls.size(), 16u) << c.age;
        EXPECT_EQ(calls[0].name, "glColor3f");
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(calls[0].args[k], c.colour[k], 1e-6) << c.age << " colour " << k;
            // Call 2 is the glTranslatef, after the colour and the push, so its arguments are the
            // spark's position.
            EXPECT_NEAR(calls[2].args[k], c.position[k], 1e-6) << c.age << " position " << k;
        }
        const std::vector<std::string> rest = {
            "glPushMatrix()",
            "glTranslatef",
            "glGetFloatv(2982)",
            "glMultMatrixf",
            "glBegin(7)",
            "glTexCoord2f(0, 0)",
            "glVertex2f(-0.1, -0.1)",
            "glTexCoord2f(1, 0)",
            "glVertex2f(0.1, -0.1)",
            "glTexCoord2f(1, 1)",
            "glVertex2f(0.1, 0.1)",
            "glTexCoord2f(0, 1)",
            "glVertex2f(-0.1, 0.1)",
            "glEnd()",
            "glPopMatrix()",
        };
        for (std::size_t k = 0; k < rest.size(); ++k) {
            // Only as many characters as the expected entry has are compared, so the bare names
            // glTranslatef and glMultMatrixf match whatever their arguments. The offset of 1 skips
            // the colour call.
            const std::string text = calls[k + 1].text();
            EXPECT_EQ(text.substr(0, rest[k].size()), rest[k]) << k;
        }
        // The push and pop must balance, or one spark's translation would carry over into whatever
        // is drawn next.
        EXPECT_EQ(recgl::state().modelview.size(), 1u);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(recgl::state().modelview.back()[k], recgl::State::identity()[k]);
        }
    }
}
