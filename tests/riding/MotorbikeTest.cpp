#include "riding/Motorbike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/BikeTable.h"
#include "tests/riding/RideFixture.h"

namespace {

using namespace riding_test;
using engine::Quat;

/// Full throttle on the flat from a standstill until `until` seconds; the highest speed seen
/// and the time it first came within 2% of the top speed.
struct ThrottleRun {
    float highest = 0;
    float reachedAt = -1;
};
ThrottleRun fullThrottle(Ride& r, double until) {
    ThrottleRun run;
    Ride::hold(r.accelerate);
    for (int i = 0; i < int(until * 50); ++i) {
        r.steps(1);
        run.highest = std::max(run.highest, r.motorbike->speed);
        if (run.reachedAt < 0 && r.motorbike->speed >= 0.98f * r.motorbike->topSpeed)
            run.reachedAt = float(i + 1) / 50;
    }
    return run;
}

TEST(Motorbike, EachBikeRisesToItsTopSpeedAndNoFurther) {
    for (size_t bike = 0; bike < bikes::kBikes.size(); ++bike) {
        SCOPED_TRACE(bike);
        Ride r(selectable(bike));
        r.settle();
        ThrottleRun run = fullThrottle(r, 40);
        EXPECT_GT(run.reachedAt, 0);
        EXPECT_LE(run.highest, r.motorbike->topSpeed);
        EXPECT_GT(r.motorbike->speed, 0.98f * r.motorbike->topSpeed);
        EXPECT_LT(r.tilt(), 1);
        EXPECT_NEAR(r.bike.position().x, 0, 0.01f);  // straight on, no drift
    }
}

TEST(Motorbike, AFasterBikeOnItsGaugesIsMeasurablyFaster) {
    // Bikes in the order of their speed bars; each quicker to 25 m/s and faster at the top.
    float lastTop = 0;
    float lastTime = 1e9f;
    for (size_t bike = 0; bike < bikes::kBikes.size(); ++bike) {
        SCOPED_TRACE(bike);
        Ride r(selectable(bike));
        r.settle();
        Ride::hold(r.accelerate);
        int steps = 0;
        while (r.motorbike->speed < 25 && steps < 50 * 30) r.steps(1), ++steps;
        float to25 = float(steps) / 50;
        r.seconds(30);
        EXPECT_GT(r.motorbike->speed, lastTop + 2);
        EXPECT_LT(to25, lastTime - 0.2f);
        lastTop = r.motorbike->speed;
        lastTime = to25;
    }
}

TEST(Motorbike, BrakingFrom25StopsWithinEachBikesDistance) {
    // Stopping distance from 25 m/s: the brake bar's deceleration and a little for the
    // step the brake comes on.
    const float table[] = {34.5f, 32, 30};
    for (size_t bike = 0; bike < bikes::kBikes.size(); ++bike) {
        SCOPED_TRACE(bike);
        Ride r(selectable(bike));
        r.settle();
        Ride::hold(r.accelerate);
        while (r.motorbike->speed < 25) r.steps(1);
        Ride::letGo(r.accelerate);
        Ride::hold(r.brake);
        float from = r.bike.position().z;
        r.seconds(6);
        float distance = r.bike.position().z - from;
        EXPECT_LT(distance, table[bike]);
        EXPECT_GT(distance, table[bike] - 6);  // brakes, not a wall
        EXPECT_NEAR(r.motorbike->speed, 0, 0.01f);
        EXPECT_LT(r.tilt(), 1);
    }
}

TEST(Motorbike, SteeringTurnsItLeaningIntoTheTurnWhileStayingUp) {
    for (bool toTheRight : {true, false}) {
        SCOPED_TRACE(toTheRight);
        Ride r;
        r.settle();
        Ride::hold(r.accelerate);
        while (r.motorbike->speed < 15) r.steps(1);
        Ride::letGo(r.accelerate);
        float before = r.heading();
        Ride::hold(toTheRight ? r.right : r.left);
        float maxTilt = 0;
        bool alwaysGrounded = true;
        for (int i = 0; i < 100; ++i) {
            r.steps(1);
            if (i > 40) maxTilt = std::max(maxTilt, r.tilt());
            alwaysGrounded = alwaysGrounded && r.motorbike->grounded;
        }
        float turned = r.heading() - before;
        // Turning right is clockwise seen from above: the heading grows.
        EXPECT_GT(toTheRight ? turned : -turned, 45);
        // The radius the cornering acceleration gives at this speed, near enough.
        float v = r.motorbike->speed;
        float yawRate = std::abs(r.body->angularVelocity.y);
        float radius = v / yawRate;
        EXPECT_NEAR(radius, v * v / r.motorbike->cornering, 0.15f * radius);
        // Visibly leaning, the lean the turn asks for, and never down.
        EXPECT_GT(maxTilt, 20);
        EXPECT_LT(maxTilt, Motorbike::kMaxLean);
        EXPECT_TRUE(alwaysGrounded);
        EXPECT_FALSE(r.motorbike->crashed);
        // Leaning towards the inside of the turn.
        Vec3 up = r.bike.rotation().rotate({0, 1, 0});
        Vec3 forward = r.bike.rotation().rotate({0, 0, 1});
        Vec3 rightOfHeading = cross(Vec3::up(), Vec3{forward.x, 0, forward.z});
        float inward = dot(up, rightOfHeading) / rightOfHeading.length();
        EXPECT_GT(toTheRight ? inward : -inward, 0.3f);
        // Straightening up again once the steering is let go.
        Ride::letGo(toTheRight ? r.right : r.left);
        r.seconds(2);
        EXPECT_LT(r.tilt(), 2);
    }
}

TEST(Motorbike, StandsUprightAtRestAndStaysPut) {
    Ride r;
    r.place({3, 0.2f, 4}, 30);
    r.seconds(10);
    EXPECT_LT(r.tilt(), 0.5f);
    EXPECT_NEAR(r.bike.position().x, 3, 0.02f);
    EXPECT_NEAR(r.bike.position().z, 4, 0.02f);
    EXPECT_NEAR(r.bike.position().y, 0, 0.02f);  // on its springs, wheels on the ground
    EXPECT_TRUE(r.motorbike->grounded);
    EXPECT_NEAR(r.heading(), 30, 0.1f);
}

TEST(Motorbike, AHeldBrakeStopsAndHoldsAFreshPressAtAStandstillReverses) {
    Ride r;
    r.settle();
    Ride::hold(r.accelerate);
    r.seconds(2);
    Ride::letGo(r.accelerate);
    Ride::hold(r.brake);
    float lowest = 1e9f;
    for (int i = 0; i < 50 * 6; ++i) {
        r.steps(1);
        lowest = std::min(lowest, r.motorbike->speed);
    }
    EXPECT_GT(lowest, -0.05f);  // held from riding: stops and never backs up
    EXPECT_NEAR(r.motorbike->speed, 0, 0.01f);
    Ride::letGo(r.brake);
    r.steps(1);
    Ride::hold(r.brake);  // a fresh press at a standstill
    r.seconds(4);
    EXPECT_LT(r.motorbike->speed, -3);
    EXPECT_GE(r.motorbike->speed, -Motorbike::kReverseSpeed - 0.05f);
    // Throttle while reversing stops the backing up first.
    Ride::letGo(r.brake);
    Ride::hold(r.accelerate);
    r.seconds(0.5);
    EXPECT_GT(r.motorbike->speed, -1);
}

TEST(Motorbike, LeavesARampFliesBallisticallyAndLandsOnItsWheels) {
    Ride r;
    // A 15 degree ramp 2 m high, its lip at z = 60, then flat ground beyond.
    r.solid("Ramp", {0, 1 - 0.5f * std::cos(0.2618f), 60 - 3.86f - 0.5f * std::sin(0.2618f)},
            {6, 1, 8}, {-15, 0, 0});
    r.place({0, 0, -200});
    r.settle();
    Ride::hold(r.accelerate);
    // Airborne: the first step off the lip on, watched to the landing.
    bool flew = false, landed = false;
    float peak = 0, airTime = 0, launchSpeed = 0, launchVy = 0;
    float flightError = 0;
    for (int i = 0; i < 50 * 30 && !landed; ++i) {
        bool wasGrounded = r.motorbike->grounded;
        float vy = r.body->velocity.y;
        r.steps(1);
        if (r.bike.position().z > 60 && !r.motorbike->grounded) {
            if (!flew) launchSpeed = r.body->velocity.z, launchVy = r.body->velocity.y;
            flew = true;
            airTime += 0.02f;
            peak = std::max(peak, r.bike.position().y);
            // Free fall: gravity alone changes the vertical speed.
            if (!wasGrounded)
                flightError =
                    std::max(flightError, std::abs(r.body->velocity.y - vy + 9.81f * 0.02f));
        }
        if (flew && r.motorbike->grounded) landed = true;
    }
    EXPECT_TRUE(flew);
    EXPECT_TRUE(landed);
    EXPECT_GT(launchSpeed, 20);
    EXPECT_GT(launchVy, 3);  // the ramp's pitch carried into the flight
    EXPECT_GT(airTime, 0.8f);
    EXPECT_GT(peak, 3);
    EXPECT_LT(flightError, 0.01f);
    r.seconds(2);
    EXPECT_FALSE(r.motorbike->crashed);
    EXPECT_LT(r.tilt(), 5);
    EXPECT_GT(r.motorbike->speed, 15);
}

TEST(Motorbike, LeaningInTheAirPitchesTheBike) {
    for (float way : {1.0f, -1.0f}) {
        Ride r;
        r.place({0, 30, 0});
        r.steps(1);
        Ride::hold(way > 0 ? r.leanForward : r.leanBack);
        r.seconds(0.5);
        Vec3 nose = r.bike.rotation().rotate({0, 0, 1});
        // Leaning forward drops the nose; leaning back lifts it.
        EXPECT_GT(way > 0 ? -nose.y : nose.y, 0.3f);
        EXPECT_FALSE(r.motorbike->grounded);
    }
}

struct BadLanding {
    const char* what;
    Vec3 euler;
    bool crashes;
};

TEST(Motorbike, ALandingFarOffTheWheelsCrashesAndTheBikeIsSetBackAtRestWhereItLastRode) {
    const BadLanding cases[] = {
        {"level", {5, 0, 0}, false},
        {"nose down", {85, 0, 0}, true},
        {"on its side", {0, 0, 80}, true},
        {"on its head", {0, 0, 180}, true},
    };
    for (const BadLanding& c : cases) {
        SCOPED_TRACE(c.what);
        Ride r;
        r.settle();
        Ride::hold(r.accelerate);
        r.seconds(2);
        Ride::letGo(r.accelerate);
        Vec3 lastRode = r.bike.position();
        float heading = r.heading();
        // Thrown into the air, turned as the case says, and let fall.
        r.bike.setPosition(lastRode + Vec3{0, 4, 10});
        r.bike.setEulerAngles(c.euler);
        r.body->velocity = {0, 0, 8};
        bool crashed = false;
        double crashedAt = 0;
        for (int i = 0; i < 50 * 3 && !crashed; ++i) {
            r.steps(1);
            if (r.motorbike->crashed) crashed = true, crashedAt = r.world.scaledTime();
        }
        EXPECT_EQ(crashed, c.crashes);
        if (!crashed) {
            r.seconds(1);
            EXPECT_LT(r.tilt(), 5);
            continue;
        }
        // Rider and bike tumble apart.
        r.seconds(0.5);
        EXPECT_TRUE(r.motorbike->crashed);
        EXPECT_GT((r.riderFigure.localPosition() - Vec3{0, 1.4f, -0.1f}).length(), 0.3f);
        while (r.motorbike->crashed) r.steps(1);
        EXPECT_NEAR(r.world.scaledTime() - crashedAt, Motorbike::kRecoverAfter, 0.05);
        // Back upright, at rest, where it last rode, the rider in the saddle.
        EXPECT_LT(r.tilt(), 0.01f);
        EXPECT_NEAR((r.bike.position() - lastRode).length(), 0, 0.5f);
        EXPECT_NEAR(r.heading(), heading, 0.5f);
        EXPECT_LT(r.body->velocity.length(), 0.25f);  // a step of gravity on its springs
        EXPECT_NEAR((r.riderFigure.localPosition() - Vec3{0, 1.4f, -0.1f}).length(), 0, 1e-4f);
        r.seconds(2);
        EXPECT_FALSE(r.motorbike->crashed);
        EXPECT_LT(r.tilt(), 0.5f);
        EXPECT_LT(r.planarSpeed(), 0.05f);
    }
}

/// App services that keep the vibrations asked for.
struct Motor final : engine::AppServices {
    std::vector<int> buzzes;
    void openUrl(const std::string&) override {}
    void quit() override {}
    bool internetReachable() const override { return false; }
    void vibrate(int milliseconds) override { buzzes.push_back(milliseconds); }
};

TEST(Motorbike, ACrashBuzzesTheDeviceOnceWhenVibrationIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "vibration on" : "vibration off");
        Ride r;
        Motor motor;
        r.world.setServices({nullptr, nullptr, &motor});
        r.world.setVibrationOn(on);
        r.settle();
        Ride::hold(r.accelerate);
        r.seconds(1);
        EXPECT_TRUE(motor.buzzes.empty());  // riding is no crash
        r.bike.setPosition({0, 3, 0});
        r.bike.setEulerAngles({0, 40, 180});
        while (!r.motorbike->crashed) r.steps(1);
        r.seconds(1.5f);
        EXPECT_EQ(motor.buzzes,
                  on ? std::vector<int>{Motorbike::kCrashVibration} : std::vector<int>{});
    }
}

TEST(Motorbike, ALevelTakingHoldOfAFallenBikeHasItUprightWhereItHoldsIt) {
    Ride r;
    r.settle();
    r.bike.setPosition({0, 3, 0});
    r.bike.setEulerAngles({0, 40, 180});
    while (!r.motorbike->crashed) r.steps(1);
    r.seconds(0.5);
    r.body->isKinematic = true;  // a drop-off volume holds the bike
    Vec3 at = r.bike.position();
    r.steps(1);
    EXPECT_FALSE(r.motorbike->crashed);
    EXPECT_LT(r.tilt(), 0.01f);
    EXPECT_NEAR((r.bike.position() - at).length(), 0, 1e-4f);
    EXPECT_NEAR((r.riderFigure.localPosition() - Vec3{0, 1.4f, -0.1f}).length(), 0, 1e-4f);
    EXPECT_EQ(r.world.componentsOfType<engine::RigidBody>().size(), 1u);  // the rider's body gone
}

TEST(Motorbike, AWallStopsTheBikeAtTopSpeed) {
    for (float thickness : {1.0f, 0.2f}) {
        SCOPED_TRACE(thickness);
        Ride r(selectable(2));  // the fastest bike
        r.solid("Wall", {0, 2, 200}, {20, 4, thickness});
        r.place({0, 0, -400});
        r.settle();
        Ride::hold(r.accelerate);
        float fastest = 0;
        for (int i = 0; i < 50 * 40; ++i) {
            r.steps(1);
            fastest = std::max(fastest, r.motorbike->speed);
            ASSERT_LT(r.bike.position().z, 200) << "through the wall at step " << i;
        }
        EXPECT_GT(fastest, 0.95f * r.motorbike->topSpeed);
    }
}

TEST(Motorbike, TheSameInputsGiveTheSameRideBitForBit) {
    auto ride = [] {
        Ride r;
        r.solid("Ramp", {0, 0.5f, 80}, {6, 1, 8}, {-12, 0, 0});
        std::vector<float> trace;
        for (int i = 0; i < 50 * 12; ++i) {
            if (i == 0) Ride::hold(r.accelerate);
            if (i == 150) Ride::hold(r.right);
            if (i == 200) Ride::letGo(r.right);
            if (i == 400) Ride::hold(r.leanBack);
            if (i == 500) Ride::hold(r.brake);
            r.steps(1);
            Vec3 p = r.bike.position();
            Quat q = r.bike.rotation();
            trace.insert(trace.end(), {p.x, p.y, p.z, float(q.w), float(q.x), float(q.y),
                                       float(q.z), r.motorbike->speed});
        }
        return trace;
    };
    std::vector<float> a = ride();
    std::vector<float> b = ride();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
}

TEST(Motorbike, WithPhysicsOffOrHeldByTheLevelTheBikeStandsParked) {
    for (bool physicsOff : {true, false}) {
        SCOPED_TRACE(physicsOff);
        Ride r;
        r.settle();
        if (physicsOff)
            r.world.setPhysicsStepHook({});
        else
            r.body->isKinematic = true;
        Vec3 at = r.bike.position();
        Ride::hold(r.accelerate);
        Ride::hold(r.right);
        r.seconds(2);
        EXPECT_EQ(r.bike.position(), at);
        EXPECT_EQ(r.motorbike->throttle, 1);  // it hears the controls, and stays
        EXPECT_NEAR(r.motorbike->speed, 0, 1e-3f);
        // Held, it still stands on its wheels; with no simulation nothing is known of them.
        EXPECT_EQ(r.motorbike->grounded, !physicsOff);
        EXPECT_FALSE(r.motorbike->crashed);
    }
}

TEST(Motorbike, ItRidesTheVehicleWhoseModelIsShownAndAFourWheelerStaysFlat) {
    Vehicle quad = bikeWith(0.45f, 0.55f, 0.85f, 0.6f);
    quad.lean = 0;
    quad.wheels = layouts::fourWheeler(1.0f, 1.3f, 0.3f, kMount, quad.sag, false);
    Ride r;
    quad.model = r.world.createObject("Quad", r.bike, false);
    r.motorbike->vehicles.push_back(quad);
    r.settle();
    EXPECT_EQ(r.motorbike->ridden().wheels.size(), 2u);
    quad.model.setActive(true);
    r.steps(1);
    EXPECT_EQ(r.motorbike->ridden().wheels.size(), 4u);
    EXPECT_FLOAT_EQ(r.motorbike->topSpeed, Handling::of(quad).topSpeed);
    Ride::hold(r.accelerate);
    while (r.motorbike->speed < 12) r.steps(1);
    Ride::hold(r.right);
    float maxTilt = 0;
    for (int i = 0; i < 150; ++i) r.steps(1), maxTilt = std::max(maxTilt, r.tilt());
    EXPECT_LT(maxTilt, 6);
    EXPECT_GT(r.heading(), 60);
    EXPECT_FALSE(r.motorbike->crashed);
}

}  // namespace
