// The host logic every platform shares: the frame clock, the sound toggle and the floor toggle.
#include "host/host_kit.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
void resetClock() {
    elapsedSeconds = 0.0f;
    frameDelta = 0.0f;
}
} // namespace

TEST(FrameClock, FirstFrameDeltaIsTheWholeElapsedTime) {
    resetClock();
    advanceFrameClock(1000 + 2'500'000, FrameClock{1'000'000, 1000});
    EXPECT_FLOAT_EQ(elapsedSeconds, 2.5f);
    EXPECT_FLOAT_EQ(frameDelta, 2.5f);
}

TEST(FrameClock, DeltaIsTheUnroundedQuotientMinusThePreviousRoundedValue) {
    resetClock();
    const std::int64_t frequency = 10'000'000;
    // After an hour a float holds seconds in steps of 2^-12 s (about 0.24 ms).
    const std::int64_t first = 3600LL * frequency + 1234;
    const std::int64_t second = first + 1000; // 0.1 ms later
    advanceFrameClock(first, FrameClock{frequency, 0});
    const float previous = elapsedSeconds;
    advanceFrameClock(second, FrameClock{frequency, 0});
    const double quotient = static_cast<double>(second) / static_cast<double>(frequency);
    EXPECT_EQ(frameDelta, static_cast<float>(quotient - static_cast<double>(previous)));
    EXPECT_EQ(elapsedSeconds, static_cast<float>(quotient));
    // Not the difference of the two rounded values, which is 0 or one step here.
    EXPECT_NE(frameDelta, elapsedSeconds - previous);
}

TEST(FrameClock, CountsFromTheBaseWithSigned64BitCounters) {
    resetClock();
    const std::int64_t base = INT64_C(0x7fffffff00000000);
    advanceFrameClock(base + 3'000'000, FrameClock{3'000'000, base});
    EXPECT_FLOAT_EQ(elapsedSeconds, 1.0f);
}

// Weeks of running: a clock re-based as the kit does it keeps every step true and the camera's
// sway where the true time puts it, for counters of a nanosecond, 100 ns and a millisecond.
TEST(FrameClockRebase, StepsStayTrueAndTheSwayCarriesOnAfterThirtyDays) {
    constexpr std::int64_t day = 86'400;
    for (const std::int64_t frequency :
         {INT64_C(1'000'000'000), INT64_C(10'000'000), INT64_C(1000)}) {
        resetClock();
        FrameClock clock{frequency, 0};
        FrameClockRebase taken;
        double worstStep = 0.0;
        double worstSway = 0.0;
        std::int64_t counter = 0;
        std::int64_t previous = 0;
        const auto frame = [&](std::int64_t next) {
            rebaseFrameClock(next, clock, taken);
            advanceFrameClock(next, clock);
            const double trueStep =
                static_cast<double>(next - previous) / static_cast<double>(frequency);
            const double trueSeconds = static_cast<double>(next) / static_cast<double>(frequency);
            worstStep = std::max(worstStep, std::abs(static_cast<double>(frameDelta) - trueStep));
            worstSway =
                std::max(worstSway, std::abs(std::sin(static_cast<double>(elapsedSeconds) * 0.5) -
                                             std::sin(trueSeconds * 0.5)));
            previous = next;
        };
        // Thirty days in uneven steps of about five seconds, then a minute at 60 frames a second
        // with a frame's jitter.
        for (int step = 0; counter < 30 * day * frequency; ++step) {
            counter += (5 * frequency) + (step % 7) * frequency / 3;
            frame(counter);
        }
        EXPECT_GT(taken.periods, 30 * day / 13) << frequency;
        for (int step = 0; step < 3600; ++step) {
            counter += frequency / 60 + (step % 3 == 0 ? frequency / 500 : 0);
            frame(counter);
        }
        EXPECT_LT(worstStep, 1e-4) << frequency;
        // A float's rounding near the limit, and a millisecond counter's rounding of the periods
        // taken out: a few thousandths of a degree at most, against 0.6 degrees of judder without.
        EXPECT_LT(worstSway, 0.005) << frequency;
        EXPECT_LT(elapsedSeconds, frameClockRebaseSeconds) << frequency;
    }
}

TEST(FrameClockRebase, NothingIsTakenOutBeforeTheLimitAndTheFirstFrameKeepsItsWholeStep) {
    resetClock();
    FrameClock clock{1000, 0};
    FrameClockRebase taken;
    const auto limit = static_cast<std::int64_t>(frameClockRebaseSeconds * 1000.0);
    EXPECT_EQ(rebaseFrameClock(limit - 1, clock, taken), 0);
    EXPECT_EQ(clock.counterBase, 0);
    // A first frame past the limit (a long set-up, or a clock started long ago) still steps by its
    // whole time, and lands in the first sway period.
    EXPECT_GT(rebaseFrameClock(limit + 5000, clock, taken), 0);
    advanceFrameClock(limit + 5000, clock);
    EXPECT_NEAR(frameDelta, static_cast<double>(limit + 5000) / 1000.0, 1e-3);
    EXPECT_LT(elapsedSeconds, swayPeriodSeconds);
    // A clock without a frequency (not started) is left alone.
    FrameClock unstarted;
    EXPECT_EQ(rebaseFrameClock(limit * 10, unstarted, taken), 0);
}

// Without the re-basing the same thirty days leave a float whose unit is a quarter second.
TEST(FrameClockRebase, ThePlainQuotientJuddersAfterThirtyDays) {
    resetClock();
    const std::int64_t frequency = 1'000'000'000;
    const FrameClock clock{frequency, 0};
    std::int64_t counter = INT64_C(30) * 86'400 * frequency;
    double worstStep = 0.0;
    for (int step = 0; step < 60; ++step) {
        counter += frequency / 60;
        advanceFrameClock(counter, clock);
        if (step > 0) {
            worstStep = std::max(worstStep, std::abs(static_cast<double>(frameDelta) - 1.0 / 60.0));
        }
    }
    EXPECT_GT(worstStep, 0.05);
}

TEST(SoundToggle, StartSetsTheFlagAndTogglesAlternateStopAndStart) {
    testhost::soundCalls().clear();
    soundFlag = 0;
    startSound();
    EXPECT_EQ(soundFlag, 1);
    toggleSound();
    EXPECT_EQ(soundFlag, 0);
    toggleSound();
    EXPECT_EQ(soundFlag, 1);
    toggleSound();
    EXPECT_EQ(soundFlag, 0);
    EXPECT_EQ(testhost::soundCalls(), (std::vector<std::string>{"play", "stop", "play", "stop"}));
}

TEST(TextureToggle, FlipsBetweenOneAndZero) {
    textureFlag = 1;
    setTextureFlag();
    EXPECT_EQ(textureFlag, 0);
    setTextureFlag();
    EXPECT_EQ(textureFlag, 1);
    textureFlag = 7; // any nonzero value counts as on
    setTextureFlag();
    EXPECT_EQ(textureFlag, 0);
}
