#include "flipdeck/pacing.h"

#include <gtest/gtest.h>

namespace {

// Runs whole seconds of `rate` frames each; returns the sleep of the last frame.
int RunSeconds(flip::FramePacer& pacer, int64_t& second, int seconds, int rate, bool two) {
    int sleep = 0;
    for (int s = 0; s < seconds; ++s, ++second)
        for (int f = 0; f < rate; ++f) sleep = flip::PaceFrame(pacer, second, two);
    return sleep;
}

TEST(FramePacing, StartsAtFifteenAndRisesOneMillisecondASecondAboveTwentyTwo) {
    flip::FramePacer pacer;
    int64_t second = 100;
    EXPECT_EQ(flip::PaceFrame(pacer, second, false), 15) << "right after start";
    // Drawing is fast from the start: the starting second ends with 25 frames.
    RunSeconds(pacer, second, 1, 24, false);
    EXPECT_FLOAT_EQ(pacer.delay, 15.0f) << "judged when the next second begins";
    const int sleep = RunSeconds(pacer, second, 4, 25, false);
    EXPECT_FLOAT_EQ(pacer.delay, 19.0f) << "every change of the second is judged";
    EXPECT_EQ(sleep, 19);
    EXPECT_EQ(pacer.lastRate, 25);
}

TEST(FramePacing, TheStartingSecondIsJudgedLikeAnyOther) {
    flip::FramePacer pacer;
    int64_t second = 100;
    // The loop starts late in a second: 4 frames before the second changes.
    RunSeconds(pacer, second, 1, 4, false);
    flip::PaceFrame(pacer, second, false);
    EXPECT_EQ(pacer.lastRate, 5) << "the frame that sees the change counts in the ended second";
    EXPECT_FLOAT_EQ(pacer.delay, 14.0f);
}

TEST(FramePacing, LimitsOfOneAndTwoWindows) {
    struct Case {
        bool two;
        int rate;
        float change;
    };
    const Case cases[] = {
        {false, 25, +1}, {false, 23, +1}, {false, 22, 0}, {false, 20, 0},
        {false, 18, 0},  {false, 17, -1}, {true, 59, +1}, {true, 58, 0},
        {true, 54, 0},   {true, 53, -1},  {true, 25, -1},
    };
    for (const Case& c : cases) {
        flip::FramePacer pacer;
        int64_t second = 7;
        // Two seconds to settle; then each second is judged when the next begins.
        RunSeconds(pacer, second, 2, c.rate, c.two);
        const float before = pacer.delay;
        RunSeconds(pacer, second, 3, c.rate, c.two);
        EXPECT_FLOAT_EQ(pacer.delay - before, 3 * c.change)
            << "rate " << c.rate << (c.two ? " two windows" : " one window");
    }
}

TEST(FramePacing, TheDelayStopsAtZeroAndSleepsWholeMilliseconds) {
    flip::FramePacer pacer;
    int64_t second = 0;
    RunSeconds(pacer, second, 30, 1, false);
    EXPECT_FLOAT_EQ(pacer.delay, 0.0f);
    EXPECT_EQ(flip::PaceFrame(pacer, second, false), 0);
    pacer.delay = 1.9f;
    EXPECT_EQ(flip::PaceFrame(pacer, second, false), 1);
    pacer.delay = 0.9f;
    EXPECT_EQ(flip::PaceFrame(pacer, second, false), 0);
}

}  // namespace
