// The bike's feel, through its controls: the lean leads the turn, the engine holds it back
// off the throttle, its weight dives and squats it, kerbs are felt, and it stands at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "riding/Motorbike.h"
#include "scenes/BikeTable.h"
#include "tests/riding/RideFixture.h"

namespace {

using namespace riding_test;

constexpr float kDeg = 57.29578f;

/// Degrees leaned to the right.
float leanOf(const Ride& r) {
    Vec3 up = r.bike.rotation().rotate({0, 1, 0});
    Vec3 f = r.bike.rotation().rotate({0, 0, 1});
    return std::atan2(up.x * f.z - up.z * f.x, up.y) * kDeg;
}

TEST(Feel, TheBarsTurnOverAMomentAndTheLeanLeadsTheYaw) {
    Ride r;
    r.rideAt(20);
    Ride::hold(r.right);
    std::vector<float> lean, yaw;
    for (int i = 0; i < 100; ++i) {
        r.cruise(20);
        r.steps(1);
        lean.push_back(leanOf(r));
        yaw.push_back(r.body->angularVelocity.y);
    }
    // The bars take a moment to reach full lock, and the lean follows them: barely begun a
    // step or two in, not yet full at a tenth of a second.
    EXPECT_LT(lean[1], 0.15f * lean.back());
    EXPECT_LT(lean[5], 0.8f * lean.back());
    auto half = [](const std::vector<float>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs(v[i]) >= std::abs(v.back()) / 2) return int(i);
        return -1;
    };
    EXPECT_GT(lean.back(), 25);  // leaned into the right turn
    EXPECT_GT(yaw.back(), 0);
    EXPECT_LE(half(lean), half(yaw)) << "the yaw came before the lean";
    // At speed the turn is the one its lean balances: g tan(lean) / v.
    float balanced = 9.81f * std::tan(lean.back() / kDeg) / r.planarSpeed();
    EXPECT_NEAR(yaw.back(), balanced, 0.25f * balanced);
}

TEST(Feel, WalkingPaceTurnsAreTightAndAt5MetresASecondNoTighterThan4Metres) {
    struct Case {
        float speed, leastRadius, mostRadius;
    };
    for (const Case& c : {Case{1.5f, 1.0f, 3.5f}, Case{5, 4.0f, 8.0f}}) {
        SCOPED_TRACE(c.speed);
        Ride r(selectable(1));  // the best handler
        r.rideAt(c.speed);
        Ride::hold(r.right);
        for (int i = 0; i < 150; ++i) {
            r.cruise(c.speed);
            r.steps(1);
        }
        float radius = r.planarSpeed() / std::abs(r.body->angularVelocity.y);
        EXPECT_GE(radius, c.leastRadius * 0.97f);
        EXPECT_LE(radius, c.mostRadius);
        EXPECT_LT(r.tilt(), 40);
    }
}

TEST(Feel, OffTheThrottleTheEngineHoldsTheBikeBack) {
    for (size_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        Ride r(selectable(b));
        r.rideAt(20);
        Ride::letGo(r.accelerate);
        float before = r.motorbike->speed;
        r.seconds(1);
        float lost = before - r.motorbike->speed;
        EXPECT_GE(lost, 1.5f);
        EXPECT_LE(lost, 3.0f);
        // It rolls to a stop in the end, rather than coasting on for ever.
        r.seconds(30);
        EXPECT_LT(r.motorbike->speed, 1);
    }
}

TEST(Feel, BrakingDivesTheBikeAndTheThrottleSquatsIt) {
    Ride r;
    r.settle();
    Ride::hold(r.accelerate);
    float squat = 0;
    for (int i = 0; i < 50; ++i) r.steps(1), squat = std::min(squat, r.motorbike->dive);
    r.rideAt(20);
    Ride::letGo(r.accelerate);
    Ride::hold(r.brake);
    float dive = 0;
    for (int i = 0; i < 50; ++i) r.steps(1), dive = std::max(dive, r.motorbike->dive);
    EXPECT_LT(squat, -1.5f);
    EXPECT_GT(dive, 3.0f);
    EXPECT_LT(dive, 8.0f);
    // At rest it settles level again.
    r.seconds(3);
    EXPECT_NEAR(r.motorbike->dive, 0, 0.2f);
}

TEST(Feel, BrakingAtFullLeanCostsGrip) {
    auto widen = [](bool braking) {
        Ride r;
        r.rideAt(18);
        Ride::hold(r.right);
        for (int i = 0; i < 75; ++i) r.cruise(18), r.steps(1);
        Ride::letGo(r.accelerate);
        if (braking) Ride::hold(r.brake);
        // The tyres' slip angle (sideways speed over speed) in the turn.
        float slip = 0;
        for (int i = 0; i < 25; ++i) {
            r.steps(1);
            Vec3 f = r.bike.rotation().rotate({0, 0, 1});
            Vec3 across{f.z, 0, -f.x};
            float sideways = r.body->velocity.x * across.x + r.body->velocity.z * across.z;
            slip = std::max(slip, std::abs(sideways) / std::max(1.0f, r.planarSpeed()));
        }
        return slip;
    };
    EXPECT_GT(widen(true), 1.3f * widen(false));
}

TEST(Feel, AKerbIsABumpAndANudgeNeverALaunch) {
    struct Case {
        float angle;  // degrees between the bike's way and the kerb
        float speed;
    };
    float shallow = 0, square = 0;
    for (const Case& c : {Case{12, 10}, Case{60, 10}, Case{12, 25}}) {
        SCOPED_TRACE(c.angle);
        Ride r;
        // A kerb along z, its face at x = 0, the pavement beyond it.
        r.solid("Kerb", {10, 0.06f, 0}, {20, 0.12f, 600});
        float heading = c.angle;  // from +z, along which the kerb runs
        float back = 40 / std::sin(c.angle / kDeg);
        r.place({-back * std::sin(heading / kDeg), 0, -back * std::cos(heading / kDeg)}, heading);
        r.rideAt(c.speed);
        float before = r.heading();
        float highest = 0;
        for (int i = 0; i < 50 * 30 && r.bike.position().x < 3; ++i) {
            r.cruise(c.speed);
            r.steps(1);
            highest = std::max(highest, r.bike.position().y);
        }
        ASSERT_GE(r.bike.position().x, 3) << "never reached the kerb";
        r.steps(10);
        float turned = std::abs(std::remainder(r.heading() - before, 360.0f));
        EXPECT_LT(highest, 0.45f) << "launched";
        EXPECT_FALSE(r.motorbike->crashed);
        EXPECT_LT(turned, 8);
        if (c.speed == 10 && c.angle == 12) shallow = turned;
        if (c.angle == 60) square = turned;
    }
    EXPECT_GT(shallow, 0.5f);
    EXPECT_GT(shallow, square);
}

TEST(Feel, ItNeverFallsOverAtWalkingPaceOrAtRest) {
    for (float speed : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(speed);
        Ride r;
        if (speed > 0) r.rideAt(speed);
        Ride::hold(r.right);
        float worst = 0;
        for (int i = 0; i < 50 * 10; ++i) {
            if (speed > 0) r.cruise(speed);
            r.steps(1);
            worst = std::max(worst, r.tilt());
        }
        EXPECT_LT(worst, 15);
        EXPECT_FALSE(r.motorbike->crashed);
    }
}

TEST(Feel, FullLockAndFullThrottleFromAStandstillCirclesWithoutAFall) {
    // The careless U-turn: both thumbs down hard at once, held. Each bike spirals out on the
    // throttle, leaning as the turn asks, and never goes down.
    for (size_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        Ride r(selectable(b));
        r.settle();
        Ride::hold(r.accelerate);
        Ride::hold(r.left);
        float worst = 0;
        for (int i = 0; i < 50 * 8; ++i) {
            r.steps(1);
            worst = std::max(worst, r.tilt());
            if (r.motorbike->crashed) {
                ADD_FAILURE() << "down after " << i / 50.0f << " s at " << r.motorbike->speed
                              << " m/s, tilt " << r.tilt();
                break;
            }
        }
        EXPECT_LT(worst, Motorbike::kMaxLean + 5);
    }
}

TEST(Feel, TheBikesKeepTheirOrder) {
    // Faster bikes reach 100 km/h sooner; the better handler turns tighter at speed.
    float previous = 1e9f;
    for (size_t b = 0; b < 3; ++b) {
        Ride r(selectable(b));
        r.settle();
        Ride::hold(r.accelerate);
        int steps = 0;
        while (r.motorbike->speed < 100 / 3.6f && steps < 50 * 20) r.steps(1), ++steps;
        EXPECT_LT(float(steps), previous);
        previous = float(steps);
    }
    auto radius = [](size_t b) {
        Ride r(selectable(b));
        r.rideAt(15);
        Ride::hold(r.right);
        for (int i = 0; i < 150; ++i) r.cruise(15), r.steps(1);
        return r.planarSpeed() / std::abs(r.body->angularVelocity.y);
    };
    // Handling gauges rank 1, 2, 0 from best.
    EXPECT_LT(radius(1), radius(2));
    EXPECT_LT(radius(2), radius(0));
}

}  // namespace
