// The spin step and the tick phase under a quarter of a million hostile frame steps, checked every
// frame (tests/support/soak_check.h says what is checked). bench/soak_long runs ten million.
#include "tests/support/soak_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr long long soakFrames = 250000;

} // namespace

TEST(Soak, QuarterMillionHostileFramesKeepEveryRangeAndTheSpinRule) {
    const soak::Result r = soak::run(soakFrames);
    soak::print(r, stdout);

    EXPECT_EQ(r.violations, 0) << r.firstViolation;
    EXPECT_EQ(r.frames, soakFrames);
    // The mix reached what it is there for.
    for (int k = 0; k < soak::kindCount; ++k) {
        EXPECT_GT(r.framesOfKind[k], 0) << "no frames of " << soak::stepKinds[k].seconds << " s";
    }
    EXPECT_GT(r.spinsBelowZero, 0);
    EXPECT_GT(r.spinsAbove360, 0);
    EXPECT_GT(r.arcSteps, 0);
    EXPECT_GT(r.negativeAges, 0);
    EXPECT_LT(r.lowestAccumulator, 0.0f);
    EXPECT_EQ(r.sparksSpawned, 2 * sparksPerEmitter);
}

// Each broken state must be reported, or a clean soak would prove nothing. (The arc step's own
// limits would mend a value merely out of range, and an update respawns a spark older than its
// life, so the broken states are those that the simulation carries on.) One process per case:
// the state stays broken.
struct BrokenState {
    const char* name;
    void (*breakState)();
    const char* reported; // what the first violation must name
};

class SoakChecks : public ::testing::TestWithParam<BrokenState> {};

TEST_P(SoakChecks, CatchABrokenState) {
    soak::startScene();
    soak::Soak soak;
    soak.frame(0.1f); // an arc step, and sparks spawned
    soak.frame(0.1f);
    ASSERT_EQ(soak.finish().violations, 0) << soak.finish().firstViolation;
    GetParam().breakState();
    soak.frame(0.0f);
    soak.frame(0.1f); // a frame with an arc step, for the arc's checks
    const soak::Result r = soak.finish();
    EXPECT_GT(r.violations, 0);
    EXPECT_NE(std::string(r.firstViolation).find(GetParam().reported), std::string::npos)
        << r.firstViolation;
}

INSTANTIATE_TEST_SUITE_P(
    Soak, SoakChecks,
    ::testing::Values(
        BrokenState{"ArcEndPoint", [] { arcHeight[arcPoints - 1] = 0.001f; },
                    "arcHeight end point [63]"},
        BrokenState{"NanHeight", [] { arcHeight[7] = std::nanf(""); }, "arcHeight [7]"},
        BrokenState{"NanJitter", [] { arcJitter[100] = std::nanf(""); }, "arcJitter [100]"},
        BrokenState{"SpinStepTwice", [] { advanceSpin(0.5f); }, "spin angle"},
        BrokenState{"NanAccumulator", [] { arcAccumulator = std::nanf(""); }, "arcAccumulator"},
        BrokenState{"LifeBeyondOne", [] { rightSparks.life[3] = 5.0f; }, "right spark life [3]"},
        BrokenState{"InfiniteVelocity", [] { leftSparks.velocityY[11] = INFINITY; },
                    "left spark not finite [11]"}),
    [](const ::testing::TestParamInfo<BrokenState>& param) {
        return std::string(param.param.name);
    });
