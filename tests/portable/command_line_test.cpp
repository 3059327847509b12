// The command lines' shared reading of numbers and sizes, and their messages: one rule for each,
// whichever program passes its own limits.
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>

// A refusal is reported by the return value alone and must leave the caller's variable as it was.
// Leading zeros are accepted, so 007 gives 7, but 0x10 is refused even though 16 would fit its
// range of 0 to 100.
TEST(CommandLine, AWholeNumberIsDigitsOnlyWithinTheRangeGiven) {
    const struct {
        const char* text;
        // Both limits are inclusive: 10 passes with a high of 10, and 11 does not. In refused rows
        // the last column is only filler, since the loop expects the starting value there.
        long low;
        long high;
        bool taken;
        long value;
    } cases[] = {
        {"0", 0, 10, true, 0},
        {"10", 0, 10, true, 10},
        {"007", 1, 10, true, 7},
        {"1000000", 1, 1000000, true, 1000000},
        {"11", 0, 10, false, 0},
        {"0", 1, 10, false, 0},
        {"", 0, 10, false, 0},
        {"-1", -5, 10, false, 0}, // no sign, even where the range would have it
        {"+5", 0, 10, false, 0},
        {" 5", 0, 10, false, 0},
        {"5 ", 0, 10, false, 0},
        {"5x", 0, 10, false, 0},
        {"0x10", 0, 100, false, 0},
        {"1.5", 0, 10, false, 0},
        {"99999999999999999999", 0, 1000, false, 0}, // beyond a long, not wrapped into range
    };
    for (const auto& c : cases) {
        // -42 lies below every range in the table, so a parser that stored anything before
        // refusing would be noticed.
        long value = -42;
        EXPECT_EQ(parseWholeNumber(c.text, c.low, c.high, &value), c.taken) << '"' << c.text << '"';
        EXPECT_EQ(value, c.taken ? c.value : -42) << '"' << c.text << '"';
    }
}

// One limit applies to each side separately: with 8192, both 8193x10 and 10x8193 are refused,
// while 8192X8192 passes. Zero is refused on either side, and so is a second x.
TEST(CommandLine, ASizeIsTwoWholeNumbersAcrossAnXOfEitherCase) {
    const struct {
        const char* text;
        long maxSide;
        bool taken;
        int width;
        int height;
    } cases[] = {
        {"800x600", 16384, true, 800, 600},
        {"800X600", 16384, true, 800, 600},
        {"1x1", 16384, true, 1, 1},
        {"16384x16384", 16384, true, 16384, 16384},
        {"8192X8192", 8192, true, 8192, 8192},
        {"8193x10", 8192, false, 0, 0},
        {"10x8193", 8192, false, 0, 0},
        {"0x600", 16384, false, 0, 0},
        {"800x0", 16384, false, 0, 0},
        {"800", 16384, false, 0, 0},
        {"x600", 16384, false, 0, 0},
        {"800x", 16384, false, 0, 0},
        {"800xX600", 16384, false, 0, 0},
        {"800x600x2", 16384, false, 0, 0},
        {"800*600", 16384, false, 0, 0},
        {"800 x 600", 16384, false, 0, 0},
        {"800x+6", 16384, false, 0, 0},
        {"-800x600", 16384, false, 0, 0},
        {"99999999999999999999x1", 16384, false, 0, 0},
    };
    for (const auto& c : cases) {
        // No accepted size has a side of -1, so it marks an untouched output. In 800x0 the width
        // alone is valid, yet neither variable may change: both are set or none.
        int width = -1;
        int height = -1;
        EXPECT_EQ(parseSize(c.text, c.maxSide, &width, &height), c.taken) << c.text;
        EXPECT_EQ(width, c.taken ? c.width : -1) << c.text;
        EXPECT_EQ(height, c.taken ? c.height : -1) << c.text;
    }
}

// A bad-value message is put together from the option, a description of what is wanted and the
// text given. It quotes even an empty text, as "", and unlike the other forms it does not end by
// pointing to --help.
TEST(CommandLine, EachMessageHasOneFormAndNamesTheOptionWithoutItsValue) {
    const struct {
        std::string message;
        std::string expected;
    } cases[] = {
        {unknownOptionMessage("--bogus"), "unknown option \"--bogus\" (see --help)"},
        {unknownOptionMessage("-bogus=3"), "unknown option \"-bogus\" (see --help)"},
        {missingValueMessage("-w"), "-w needs a value (see --help)"},
        {missingValueMessage("--window"), "--window needs a value (see --help)"},
        {unwantedValueMessage("--vsync=1"), "--vsync takes no value (see --help)"},
        // A stray argument is quoted whole: there is no option to cut it down to.
        {unexpectedArgumentMessage("a=b"), "unexpected argument \"a=b\" (see --help)"},
        {badValueMessage("--max-fps", wholeNumberWanted(1, 1000), "60fps"),
         "--max-fps needs a whole number from 1 to 1000, not \"60fps\""},
        {badValueMessage("--window", sizeWanted(16384, "800x600"), ""),
         "--window needs WIDTHxHEIGHT, each from 1 to 16384, such as 800x600, not \"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, c.expected);
    }
}
