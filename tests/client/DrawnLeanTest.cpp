/*
 * Feeds drawnLean a table of body rotations, speeds and turn rates, and checks that the lean it
 * returns makes up only what the body's own roll lacks.
 */
#include "client/DrawnLean.h"

#include <gtest/gtest.h>

namespace {

using engine::Quat;

/// A body rolled `lean` degrees to the right about its forward axis, heading `heading`.
Quat rolled(float lean, float heading = 0) {
    // The roll is the right-hand factor, so it applies before the heading and stays about the
    // body's own forward axis whichever way it faces.
    return Quat::fromAxisAngle({0, 1, 0}, heading) * Quat::fromAxisAngle({0, 0, 1}, -lean);
}

TEST(DrawnLean, ABodyIsDrawnWithTheLeanItsTurnAsksForLessWhatItLeansItself) {
    // 10 m/s at 45 degrees a second asks for atan(10 * 0.785 / 9.81) = 38.7 degrees.
    struct Case {
        const char* what;
        // Angles are in degrees, speed in m/s, turnRate in degrees a second; right is positive.
        float ownLean, heading, speed, turnRate, drawn;
    };
    // The result never turns against the bend: 45 of own lean gives 0, not 38.7 - 45 = -6.3. The
    // last case asks for atan(30 * 1.571 / 9.81), about 78 degrees, so the cap decides.
    const Case cases[] = {
        {"upright on a straight", 0, 0, 10, 0, 0},
        {"upright in a right turn: all of it", 0, 0, 10, 45, 38.7f},
        {"upright in a left turn: all of it, to the left", 0, 90, 10, -45, -38.7f},
        {"leaning itself as far as the turn asks: none", 38.7f, 30, 10, 45, 0},
        {"leaning itself half way: the other half", 19.35f, 0, 10, 45, 19.35f},
        {"leaning itself beyond the turn: none", 45, 0, 10, 45, 0},
        {"leaning the other way from the turn: none", -20, 0, 10, 45, 0},
        {"a tight fast turn: no more than the most", 0, 0, 30, 90, client::kMostDrawnLean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(client::drawnLean(rolled(c.ownLean, c.heading), c.speed, c.turnRate), c.drawn,
                    0.2f);
    }
}

}  // namespace
