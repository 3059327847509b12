// The host logic every platform shares: the frame clock, the sound toggle and the floor toggle.
#include "host/host_kit.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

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
