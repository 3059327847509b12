// The arc against the recording GL: seeding, the limits of a step, its scheduler and its stream.
#include "core/host.h"
#include "effects/arc.h"
#include "effects/frand.h"
#include "tests/support/recording_gl.h"
#include "tests/support/reference_random.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testrandom::ReferenceRandom;

// The arc and the generator are global state, so each test starts with the generator at state one,
// an empty recording and no accumulated time. The height, depth and jitter tables are not cleared
// here; a test that depends on their contents must seed or fill them itself.
class Arc : public ::testing::Test {
  protected:
    void SetUp() override {
        resetRandom();
        recgl::reset();
        arcAccumulator = 0.0f;
        frameDelta = 0.0f;
    }
};

} // namespace

// The count is 62 heights, 62 depths and 16 x 64 jitters. Points 0 and 63 take no draw for height
// or depth; drawing for them would shift every later value away from the reference.
TEST_F(Arc, SeedingDraws1148ValuesInTableOrder) {
    seedArc();
    ReferenceRandom reference;
    EXPECT_EQ(arcHeight[0], 0.0f);
    EXPECT_EQ(arcHeight[63], 0.0f);
    for (int i = 1; i < 63; ++i) {
        ASSERT_EQ(arcHeight[i], reference.next(0.5f) - 0.25f) << "height " << i;
    }
    for (int i = 1; i < 63; ++i) {
        ASSERT_EQ(arcDepth[i], reference.next(0.5f) - 0.25f) << "depth " << i;
    }
    for (int k = 0; k < arcStrands * arcPoints; ++k) {
        ASSERT_EQ(arcJitter[k], reference.next(0.05f) - 0.025f) << "jitter " << k;
    }
    // 1,148 draws consumed: the generator's next value is the reference's next.
    EXPECT_EQ(frand(1.0f), reference.next(1.0f));
    // The first seeded height is the first value of the generator: 41 / 32768 * 0.5 - 0.25.
    EXPECT_FLOAT_EQ(arcHeight[1], 41.0f / 32768.0f * 0.5f - 0.25f);
}

TEST_F(Arc, ManyStepsKeepTheEndsAtZeroAndEveryValueInRange) {
    seedArc();
    for (int step = 0; step < 2000; ++step) {
        updateArc();
    }
    EXPECT_EQ(arcHeight[0], 0.0f);
    EXPECT_EQ(arcHeight[63], 0.0f);
    EXPECT_EQ(arcDepth[0], 0.0f);
    EXPECT_EQ(arcDepth[63], 0.0f);
    // Heights are seeded within a quarter but steps may carry them out to a half, while depth
    // keeps the quarter it was seeded in.
    for (int i = 1; i < 63; ++i) {
        EXPECT_LE(std::fabs(arcHeight[i]), 0.5f);
        EXPECT_LE(std::fabs(arcDepth[i]), 0.25f);
    }
    for (float jitter : arcJitter) {
        EXPECT_LE(std::fabs(jitter), 0.02f);
    }
}

TEST_F(Arc, JitterIsWithinTwoHundredthsAfterOneStep) {
    seedArc();
    // At least one seeded value must lie beyond 0.02, or the check after the step would pass even
    // if the step left the jitter alone.
    bool seededBeyond = false;
    for (float jitter : arcJitter) {
        seededBeyond = seededBeyond || std::fabs(jitter) > 0.02f;
    }
    EXPECT_TRUE(seededBeyond) << "the seed reaches +-0.025, wider than a step allows";
    updateArc();
    for (float jitter : arcJitter) {
        ASSERT_LE(std::fabs(jitter), 0.02f);
    }
}

// A value is held within 0.05 of the previous point, then within 0.05 of the next, then within the
// range. Order matters when the bounds conflict: -0.2 between 0 and -0.3 becomes -0.05, then
// -0.25, which is again too far from the previous point but stays.
TEST(ArcLimits, ApplyInOrderWithTheLaterOverriding) {
    struct Case {
        float value, previous, next, range, expected;
        const char* why;
    };
    const Case cases[] = {
        {0.33f, 0.2f, 0.4f, 0.5f, 0.35f, "previous lowers to 0.25, next raises to 0.35"},
        {0.52f, 0.5f, 0.5f, 0.5f, 0.5f, "neither neighbour applies; the range stores 0.5"},
        {0.30f, 0.5f, 0.5f, 0.25f, 0.25f, "the range overrides both neighbours"},
        {0.05f, 0.0f, 0.0f, 0.5f, 0.05f, "exactly on the bound is not moved"},
        {-0.2f, 0.0f, -0.3f, 0.5f, -0.25f, "raised by the previous, then lowered by the next"},
        {0.1f, 0.1f, 0.1f, 0.5f, 0.1f, "inside every bound"},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(limitPathValue(c.value, c.previous, c.next, c.range), c.expected) << c.why;
    }
}

TEST_F(Arc, DepthNeverLeavesAQuarter) {
    // Neighbours start only 0.01 apart, so away from the ends it is the range, not the neighbour
    // limit, that has to stop a value from rising past 0.25.
    for (int i = 1; i < 63; ++i) {
        arcDepth[i] = i % 2 == 0 ? 0.25f : 0.24f;
    }
    for (int step = 0; step < 500; ++step) {
        updateArc();
        for (int i = 1; i < 63; ++i) {
            ASSERT_LE(std::fabs(arcDepth[i]), 0.25f);
        }
    }
}

TEST_F(Arc, TickRunsAStepOnlyAboveFifteenMilliseconds) {
    seedArc();
    const float before = arcHeight[10];
    tickArc(0.015f);
    EXPECT_EQ(arcHeight[10], before) << "exactly 0.015 runs no step";
    EXPECT_FLOAT_EQ(arcAccumulator, 0.015f);
    // The total is now 0.016, above the threshold, so one step runs and takes off 0.015.
    tickArc(0.001f);
    EXPECT_NEAR(arcAccumulator, 0.001f, 1e-6f);
}

TEST_F(Arc, LongFrameRunsOneStepAndLeavesTheSurplusForLaterFrames) {
    seedArc();
    // A step changes (almost surely) every jitter value; compare one strand to detect it.
    auto tickSteps = [](float delta) {
        const std::vector<float> before(arcJitter, arcJitter + arcPoints);
        tickArc(delta);
        return std::vector<float>(arcJitter, arcJitter + arcPoints) != before;
    };
    EXPECT_TRUE(tickSteps(0.1f));
    // One step takes 0.015 from 0.1; the rest is kept rather than run in a loop within the same
    // frame.
    EXPECT_NEAR(arcAccumulator, 0.085f, 1e-6f);
    // Each 10 ms frame then steps once and lowers the surplus by 5 ms: 16 frames use it up.
    for (int frame = 1; frame <= 16; ++frame) {
        ASSERT_TRUE(tickSteps(0.01f)) << "frame " << frame;
        ASSERT_NEAR(arcAccumulator, 0.085f - 0.005f * frame, 1e-5f);
    }
    // From then on the arc steps on average every 15 ms: 2 steps in 3 frames of 10 ms.
    int steps = 0;
    for (int frame = 0; frame < 30; ++frame) {
        steps += tickSteps(0.01f) ? 1 : 0;
    }
    // 30 frames of 10 ms make 0.3 s, or 20 steps of 15 ms. The tolerance of one covers the time
    // left over at either end and sums that land on the strict 0.015 threshold give or take
    // rounding.
    EXPECT_NEAR(steps, 20, 1);
}

TEST_F(Arc, DrawIssuesSixteenStripsLowerVertexFirst) {
    seedArc();
    drawArc();
    const auto& calls = recgl::calls();
    // Three set-up calls, then for each strand a begin, an end and two vertices for each of 64
    // points, then the closing enable: 2,084 calls.
    ASSERT_EQ(calls.size(), 3u + 16u * (2u + 128u) + 1u);
    EXPECT_EQ(calls[0].text(), "glDisable(3553)");
    EXPECT_EQ(calls[1].text(), "glTranslatef(0, 0.975, 0)");
    EXPECT_EQ(calls[2].text(), "glColor3f(0.1, 0.06, 0.2)");
    std::size_t at = 3;
    for (int s = 0; s < arcStrands; ++s) {
        ASSERT_EQ(calls[at].name, "glBegin");
        ASSERT_EQ(calls[at].args[0], double(GL_TRIANGLE_STRIP));
        ++at;
        for (int i = 0; i < arcPoints; ++i) {
            const float j = arcJitter[s * arcPoints + i];
            // Points run evenly from -1 at i = 0 to 1 at i = 63, and the same jitter value shifts
            // both x and y. The comparison is exact, so the order of these float operations
            // matters.
            const float x = static_cast<float>(i) * 2.0f / 63.0f + j - 1.0f;
            const auto& lower = calls[at++];
            const auto& upper = calls[at++];
            ASSERT_EQ(lower.name, "glVertex3f");
            ASSERT_EQ(float(lower.args[0]), x);
            ASSERT_EQ(float(lower.args[1]), j + arcHeight[i] - 0.008f);
            ASSERT_EQ(float(lower.args[2]), arcDepth[i]);
            ASSERT_EQ(float(upper.args[1]), j + arcHeight[i] + 0.008f);
            ASSERT_LT(lower.args[1], upper.args[1]);
        }
        ASSERT_EQ(calls[at++].name, "glEnd");
    }
    EXPECT_EQ(calls[at].text(), "glEnable(3553)");
    EXPECT_TRUE(recgl::state().texture2D);
    EXPECT_EQ(recgl::state().colour, (std::array<float, 4>{0.1f, 0.06f, 0.2f, 1.0f}));
    EXPECT_EQ(recgl::state().modelview.size(), 1u) << "no push";
    // The lift stays on the modelview after drawing, so a caller that draws anything else
    // afterwards needs its own push and pop around the arc.
    EXPECT_FLOAT_EQ(recgl::state().modelview.back()[13], 0.975f);
}
