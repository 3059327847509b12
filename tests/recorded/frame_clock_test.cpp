// The frame clock's pause: a stretch in which nothing was drawn is taken out of the clock, so the
// first frame after it steps by the time since the resume, whatever the stretch's length.
#include "core/host.h"
#include "host/host_kit.h"
#include "scene/scene.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// A millisecond counter from 0.
constexpr std::int64_t frequency = 1000;

class FramePause : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        testhost::traces().clear();
        windowWidth = 640;
        windowHeight = 480;
        elapsedSeconds = 0.0f;
        frameDelta = 0.0f;
        frameClock = FrameClock{frequency, 0};
        runningFlag = true;
    }
    void TearDown() override {
        runningFlag = false;
        frameClockRebases = true;
    }
};

} // namespace

TEST_F(FramePause, TheHiddenSpanIsTakenOutAndTheFirstFrameStepsByTheTimeSinceTheResume) {
    const struct {
        const char* name;
        std::int64_t pauseAt;  // after the frames at 16 and 32
        std::int64_t resumeAt; // the next frame comes 16 ms later
    } cases[] = {
        {"five seconds hidden", 40, 5040},
        {"an hour hidden", 32, 32 + 3'600'000},
        {"paused and resumed at once", 40, 40},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(paintFrame(16));
        ASSERT_TRUE(paintFrame(32));
        pauseFrameClock(c.pauseAt);
        pauseFrameClock(c.pauseAt + 100); // a second pause changes nothing
        EXPECT_TRUE(frameClockPaused());
        resumeFrameClock(c.resumeAt);
        resumeFrameClock(c.resumeAt + 100); // nor does a second resume
        EXPECT_FALSE(frameClockPaused());
        ASSERT_TRUE(paintFrame(c.resumeAt + 16));
        EXPECT_NEAR(frameDelta, 0.016, 1e-6) << c.name;
        EXPECT_NEAR(elapsedSeconds, 0.048, 1e-6) << c.name;
        ASSERT_TRUE(paintFrame(c.resumeAt + 32));
        EXPECT_NEAR(frameDelta, 0.016, 1e-6) << c.name;
        ASSERT_EQ(testhost::traces().size(), 1U) << c.name;
        EXPECT_EQ(testhost::traces()[0].rfind("Clock resumed: ", 0), 0U) << testhost::traces()[0];
    }
}

TEST_F(FramePause, WithoutThePauseTheFirstFrameStepsByTheWholeSpan) {
    ASSERT_TRUE(paintFrame(32));
    ASSERT_TRUE(paintFrame(5056));
    EXPECT_NEAR(frameDelta, 5.024, 1e-5);
    EXPECT_TRUE(testhost::traces().empty());
}

TEST_F(FramePause, APaintWhilePausedResumesFirstAndSteppingStaysMonotonic) {
    ASSERT_TRUE(paintFrame(16));
    pauseFrameClock(20);
    ASSERT_TRUE(paintFrame(9000)); // a host that forgot its resume
    EXPECT_FALSE(frameClockPaused());
    EXPECT_NEAR(frameDelta, 0.0, 1e-6);
    EXPECT_NEAR(elapsedSeconds, 0.016, 1e-6);
    ASSERT_TRUE(paintFrame(9016));
    EXPECT_NEAR(frameDelta, 0.016, 1e-6);
}

TEST_F(FramePause, APauseBeforeTheFirstFrameTakesOutTheSpanFromThePause) {
    pauseFrameClock(10);
    resumeFrameClock(4010);
    ASSERT_TRUE(paintFrame(4026));
    // The first frame's step keeps the set-up time before the pause, as without a pause.
    EXPECT_NEAR(frameDelta, 0.026, 1e-6);
}

// The paint re-bases the clock for every program that leaves it on; the Windows window program
// sets it off and keeps the plain quotient.
TEST_F(FramePause, APaintAfterThirtyDaysStepsTrueUnlessTheProgramKeepsThePlainQuotient) {
    const std::int64_t thirtyDays = INT64_C(30) * 86'400 * frequency;
    for (const bool rebases : {true, false}) {
        SetUp();
        frameClockRebases = rebases;
        ASSERT_TRUE(paintFrame(thirtyDays));
        ASSERT_TRUE(paintFrame(thirtyDays + 16));
        ASSERT_TRUE(paintFrame(thirtyDays + 32));
        if (rebases) {
            EXPECT_NEAR(frameDelta, 0.016, 1e-6);
            EXPECT_LT(elapsedSeconds, frameClockRebaseSeconds);
        } else {
            // The float's unit is a quarter second here: the second step is twice the first.
            EXPECT_EQ(elapsedSeconds,
                      static_cast<float>(static_cast<double>(thirtyDays + 32) / frequency));
            EXPECT_GT(std::abs(frameDelta - 0.016f), 0.01f);
        }
    }
}
