#include <gtest/gtest.h>

#include "level/LevelController.h"

namespace {

// Two ends of one level: whichever shows first is the level's; a second one shows only when
// it is the same end and that end repeats.
TEST(LevelEnd, TheFirstEndShownIsTheLevelsAndOnlyItMayRepeat) {
    struct Case {
        int first;
        int later;
        bool repeats;
        bool laterShows;
    };
    const Case cases[] = {
        {1, 1, true, true},    // a second touch of the stunt finish
        {1, 1, false, false},  // the career completion shows once
        {2, 2, true, true},    // a resume after a time-out that runs out again
        {1, 2, true, false},   // a completion is never followed by a failure
        {2, 1, false, false},  // nor a failure by a completion
        {2, 1, true, false},
    };
    for (const Case& c : cases) {
        LevelEnd end;
        EXPECT_TRUE(end.mayEnd(c.first, c.repeats));
        ASSERT_TRUE(end.claim(c.first, c.repeats));
        EXPECT_EQ(end.claim(c.later, c.repeats), c.laterShows)
            << c.first << " then " << c.later << (c.repeats ? " (repeats)" : "");
        EXPECT_EQ(end.first, c.first);
    }
}

TEST(CountdownText, RoundsUpToWholeSecondsAndStopsAtZero) {
    struct Case {
        float left;
        const char* shown;
        float minutes;
        float seconds;
    };
    const Case cases[] = {
        {75.3f, "01: 16", 1, 16}, {59.3f, "01: 00", 1, 0}, {0.6f, "00: 01", 0, 1},
        {0, "00: 00", 0, 0},      {-1, "00: 00", 0, 0},
    };
    for (const Case& c : cases) {
        float minutes = -1, seconds = -1;
        EXPECT_EQ(countdownText(c.left, minutes, seconds), c.shown) << c.left;
        EXPECT_EQ(minutes, c.minutes) << c.left;
        EXPECT_EQ(seconds, c.seconds) << c.left;
    }
}

TEST(CountdownText, KeptSaysWhatTheCountdownSaysAndPutsBackAnOverwrittenLabel) {
    CountdownText kept;
    std::string label;
    // A second and a half of frames across two whole seconds, then to zero and below.
    for (float left = 61.5f; left > -1; left -= 0.02f) {
        float m0 = -1, s0 = -1, m1 = -1, s1 = -1;
        std::string expected = countdownText(left, m0, s0);
        kept.show(label, left, m1, s1);
        ASSERT_EQ(label, expected) << left;
        EXPECT_EQ(m1, m0) << left;
        EXPECT_EQ(s1, s0) << left;
    }
    // Whatever else wrote the label, the next frame shows the countdown again.
    label = "overwritten";
    float m = 0, s = 0;
    kept.show(label, -1, m, s);
    EXPECT_EQ(label, "00: 00");
}

}  // namespace
