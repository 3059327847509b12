/*
 * Pins the random source draw by draw: the raw integers after a reset, their scaling to a float,
 * and the half-open range. The tests share one global generator, so each resets it first.
 */
#include "effects/frand.h"
#include "tests/support/reference_random.h"

#include <gtest/gtest.h>

TEST(Frand, FollowsTheRuntimeGeneratorFromStateOne) {
    resetRandom();
    // The runtime's first values when never seeded.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) {
        EXPECT_EQ(nextRandom(), value);
    }
}

TEST(Frand, ScalesTheRawValueByTwoToTheMinusFifteen) {
    resetRandom();
    EXPECT_FLOAT_EQ(frand(1.0f), 41.0f / 32768.0f);
    EXPECT_FLOAT_EQ(frand(2.0f), 18467.0f / 32768.0f * 2.0f);
    EXPECT_FLOAT_EQ(frand(-0.5f), 6334.0f / 32768.0f * -0.5f);
}

TEST(Frand, StaysInsideItsHalfOpenRange) {
    resetRandom();
    testrandom::ReferenceRandom reference;
    for (int i = 0; i < 100000; ++i) {
        const float expected = reference.next(3.0f);
        const float positive = frand(3.0f);
        ASSERT_EQ(positive, expected) << "draw " << i;
        ASSERT_GE(positive, 0.0f);
        ASSERT_LT(positive, 3.0f);
    }
    // A negative scale mirrors the range: zero may occur but -0.5 may not, because the raw value
    // over 32768 stays below one.
    for (int i = 0; i < 1000; ++i) {
        const float negative = frand(-0.5f);
        ASSERT_LE(negative, 0.0f);
        ASSERT_GT(negative, -0.5f);
    }
}
