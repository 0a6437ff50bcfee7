/*
 * Checks the timer text in two steps: `formatTimer` lays out minutes and seconds, and
 * `DisplayTime` works them out from a time in seconds and writes the label.
 */
#include <gtest/gtest.h>

#include "career/Gamecontroller.h"
#include "tests/support/TestWorld.h"

namespace {

struct LabelCase {
    float timeLeft;
    const char* shown;
};

TEST(FormatTimer, TwoDigitsAtLeastAColonAndASpace) {
    EXPECT_EQ(formatTimer(0, 0), "00: 00");
    EXPECT_EQ(formatTimer(1, 31), "01: 31");
    EXPECT_EQ(formatTimer(4, 1), "04: 01");
    EXPECT_EQ(formatTimer(12, 9), "12: 09");
    EXPECT_EQ(formatTimer(100, 1), "100: 01");
}

TEST(DisplayTime, ShowsWholeSecondsOfTheTimePlusOne) {
    TestWorld game;
    engine::GameObject object = game.world().createObject("GameController");
    Gamecontroller& gc = object.add<Gamecontroller>();
    engine::GameObject label = game.world().createObject("Timer");
    gc.timerTxT = label.add<engine::TextLabel>();

    // 90 becomes 91, shown as 1 minute 31; 59.2 becomes 60.2, cut to 60. Exactly 0 does not get
    // the extra second, though 0.01 does, and negative times show zero.
    const LabelCase cases[] = {
        {90, "01: 31"},   {59.2f, "01: 00"},  {59, "01: 00"},      {0.7f, "00: 01"},
        {0.6f, "00: 01"}, {0.01f, "00: 01"},  {0, "00: 00"},       {-2.5f, "00: 00"},
        {120, "02: 01"},  {239.5f, "04: 00"}, {3599.5f, "60: 00"}, {6000, "100: 01"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        gc.DisplayTime(c.timeLeft);
        EXPECT_EQ(gc.timerTxT->text, c.shown);
    }
}

}  // namespace
