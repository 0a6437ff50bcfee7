#include <gtest/gtest.h>

#include <cmath>

#include "platform/Math.h"

namespace {

using namespace engine;

TEST(MathVocabulary, DegreesAndRadiansConvertBothWaysInEitherPrecision) {
    struct Case {
        double radians, degrees;
    };
    const Case cases[] = {{0, 0}, {kPi, 180}, {-kPi / 2, -90}, {kTau, 360}, {1, 57.29577951308232}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(degrees(c.radians), c.degrees, 1e-12);
        EXPECT_NEAR(radians(c.degrees), c.radians, 1e-15);
        EXPECT_NEAR(degrees(float(c.radians)), float(c.degrees), 1e-4f);
        EXPECT_NEAR(radians(float(c.degrees)), float(c.radians), 1e-6f);
        // There and back is the identity, to the precision of the type.
        EXPECT_NEAR(degrees(radians(c.degrees)), c.degrees, 1e-12);
    }
    static_assert(std::is_same_v<decltype(degrees(1.0f)), float>);
    static_assert(std::is_same_v<decltype(radians(1.0)), double>);
}

TEST(MathVocabulary, AnglesWrapIntoAHalfTurnEitherWay) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0, 0},      {179.5f, 179.5f}, {190, -170}, {-190, 170},       {360, 0},
                          {-360, 0},   {725, 5},         {-725, -5},  {3600.25f, 0.25f}, {180, 180},
                          {-180, -180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(wrapAngle(c.in), c.out);
    }
    // Either end of the half turn is the same way round.
    EXPECT_FLOAT_EQ(std::abs(wrapAngle(540)), 180);
}

TEST(MathVocabulary, HeadingIsWhereOwnForwardPointsOnTheGround) {
    struct Case {
        Vec3 euler;  // degrees, as objects are turned
        float heading;
    };
    // Pitch and roll tip the forward axis but leave its bearing on the ground.
    const Case cases[] = {{{0, 0, 0}, 0},         {{0, 90, 0}, 90},   {{0, -90, 0}, -90},
                          {{0, 45, 0}, 45},       {{0, 270, 0}, -90}, {{30, 60, 0}, 60},
                          {{-20, -135, 15}, -135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_NEAR(headingOf(Quat::fromEuler(c.euler)), c.heading, 1e-3f);
    }
    EXPECT_NEAR(std::abs(headingOf(Quat::fromEuler({0, 180, 0}))), 180, 1e-3f);
    // Directions: +z is 0, +x is 90, -x is -90, -z is half a turn.
    EXPECT_FLOAT_EQ(headingOf(Vec3{0, 0, 5}), 0);
    EXPECT_FLOAT_EQ(headingOf(Vec3{2, -7, 0}), 90);
    EXPECT_FLOAT_EQ(headingOf(Vec3{-1, 0, 0}), -90);
    EXPECT_FLOAT_EQ(std::abs(headingOf(Vec3{0, 0, -1})), 180);
}

TEST(MathVocabulary, NormalizingKeepsTheDirectionOrFallsBack) {
    struct Case {
        Vec3 in, out;
    };
    const Vec3 fallback{0, 1, 0};
    const Case cases[] = {{{3, 0, 4}, {0.6f, 0, 0.8f}},
                          {{0, -2, 0}, {0, -1, 0}},
                          {{1e-3f, 0, 0}, {1, 0, 0}},
                          {{0, 0, 0}, fallback},
                          {{1e-7f, 0, -1e-7f}, fallback}};
    for (const Case& c : cases) {
        Vec3 n = normalized(c.in, fallback);
        EXPECT_NEAR(n.x, c.out.x, 1e-6f);
        EXPECT_NEAR(n.y, c.out.y, 1e-6f);
        EXPECT_NEAR(n.z, c.out.z, 1e-6f);
    }
}

TEST(MathVocabulary, EasingApproachesTheTargetWithoutOvershootAtAnyFrameRate) {
    struct Case {
        float from, to, rate, dt, out;
    };
    const float half = std::log(2.0f);  // the rate that covers half the way in a second
    const Case cases[] = {{0, 10, 5, 0, 0},    {0, 10, 0, 1, 0},    {0, 10, half, 1, 5},
                          {-4, 4, half, 2, 2}, {10, 0, half, 1, 5}, {3, 3, 9, 0.1f, 3},
                          {0, 10, 1000, 1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        float eased = easeToward(c.from, c.to, c.rate, c.dt);
        EXPECT_NEAR(eased, c.out, 1e-4f);
        EXPECT_LE(std::abs(eased - c.from), std::abs(c.to - c.from));
    }
    // Two frames of half the time end where one whole frame does.
    float two = easeToward(easeToward(1, 9, 3, 0.05f), 9, 3, 0.05f);
    EXPECT_NEAR(two, easeToward(1, 9, 3, 0.1f), 1e-5f);
}

}  // namespace
