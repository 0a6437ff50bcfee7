// A phone's orientation read as a steering wheel's turn, and the hold it makes.
#include "client/Tilt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using client::steeringTilt;
using client::TiltSteer;

TEST(SteeringTilt, TheScreensHorizontalEdgeFromLevelWhicheverWayThePhoneIsHeld) {
    struct Case {
        const char* what;
        float beta, gamma;
        int angle;
        float degrees;
    };
    const Case cases[] = {
        {"flat and level", 0, 0, 90, 0},
        // The device's top on the left (the usual landscape): its top raised turns right.
        {"landscape, top raised", 20, 0, 90, 20},
        {"landscape, top lowered", -35, 0, 90, -35},
        {"landscape, tipped towards the player only", 0, 40, 90, 0},
        {"landscape, held up and turned right", 15, -90, 90, 15},
        {"landscape, held up and level", 0, -90, 90, 0},
        // The device's top on the right: the same raise is the other way.
        {"other landscape, top raised", 20, 0, 270, -20},
        {"other landscape, as a negative angle", 20, 0, -90, -20},
        // A tablet whose natural orientation is landscape: its right side down turns right.
        {"natural landscape, right side down", 0, 20, 0, 20},
        {"natural landscape upside down", 0, 20, 180, -20},
        {"landscape, top raised while tipped", 30, 30, 90, 30},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(steeringTilt(c.beta, c.gamma, c.angle), c.degrees, 1e-3) << c.what;
}

TEST(TiltSteer, TakesASideAtTwelveDegreesKeepsItDownToSixAndForgetsANonsenseReading) {
    TiltSteer t;
    const float readings[] = {11.9f, 12, 6.1f, 5.9f, -12, -6.5f, 13, NAN, 20};
    const int sides[] = {0, 1, 1, 0, -1, -1, 1, 0, 1};
    for (size_t i = 0; i < std::size(readings); ++i)
        EXPECT_EQ(t.update(readings[i]), sides[i]) << readings[i];
    t.reset();
    EXPECT_EQ(t.side(), 0);
}

}  // namespace
