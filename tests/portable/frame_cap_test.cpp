// The frame cap's schedule on a counter of 1,000 counts a second, capped at 10 frames a second
// (a period of 100 counts).
#include "host/frame_cap.h"

#include <gtest/gtest.h>

TEST(FrameCap, NoCapNeverWaits) {
    FrameCap cap(0, 1000);
    EXPECT_EQ(cap.waitAfterFrame(0), 0);
    EXPECT_EQ(cap.waitAfterFrame(5), 0);
}

TEST(FrameCap, FramesKeepToTheScheduleThoughSleepsEndLate) {
    FrameCap cap(10, 1000);
    EXPECT_EQ(cap.waitAfterFrame(20), 100); // the first frame starts the schedule: 120
    // Woken 7 counts late, the frame took 10: the next deadline is still 220.
    EXPECT_EQ(cap.waitAfterFrame(137), 83);
    // A frame that overran its deadline a little goes on at once, and the one after catches up.
    EXPECT_EQ(cap.waitAfterFrame(250), 70); // deadline 320
    EXPECT_EQ(cap.waitAfterFrame(330), 90); // deadline 420
}

TEST(FrameCap, AFrameMoreThanAPeriodLateStartsTheScheduleAgain) {
    FrameCap cap(10, 1000);
    EXPECT_EQ(cap.waitAfterFrame(0), 100); // deadline 100
    // A long stall (a minimised window, a busy machine): no burst of frames to catch up.
    EXPECT_EQ(cap.waitAfterFrame(900), 100); // deadline 1000, not 200
    EXPECT_EQ(cap.waitAfterFrame(1010), 90);
}

TEST(FrameCap, APeriodInCountsKeepsTheSameSchedule) {
    FrameCap cap = FrameCap::everyCounts(100);
    EXPECT_EQ(cap.waitAfterFrame(20), 100);
    EXPECT_EQ(cap.waitAfterFrame(137), 83);
    FrameCap none = FrameCap::everyCounts(0);
    EXPECT_EQ(none.waitAfterFrame(5), 0);
}
