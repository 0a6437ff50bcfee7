// A bike that falls off, perches or hits a wall is never left stuck: it is set back on a
// recovery spot behind where it went wrong, on flat ground clear of the rules' volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "riding/Gravel.h"
#include "riding/Motorbike.h"
#include "tests/riding/RideFixture.h"

namespace {

using namespace riding_test;

/// A straight course along +z with recovery spots every 20 m from z = 0 to z = 100.
struct Course : Ride {
    Course() : Ride(bikeWith(0.5f, 0.5f, 0.5f, 0.5f), 400) {
        for (float z = 0; z <= 100; z += 20) motorbike->spots.push_back({{0, 0, z}, 0, {}});
        motorbike->floor = -5;
        motorbike->areaMin = {-150, 0, -150};
        motorbike->areaMax = {150, 0, 150};
    }
    /// Rides from rest at the origin to `z` along the course, then lets go.
    void rideTo(float z) {
        place({0, 0, -10});
        settle();
        Ride::hold(accelerate);
        for (int i = 0; i < 50 * 30 && bike.position().z < z; ++i) steps(1);
        Ride::letGo(accelerate);
    }
    bool standsOnItsWheels() const {
        return motorbike->grounded && !motorbike->crashed && tilt() < 3 && planarSpeed() < 0.05f;
    }
};

TEST(Rescue, ALostOrPerchedBikeIsSetBackBehindWhereItRodeWithinThreeSeconds) {
    struct Case {
        const char* what;
        Vec3 put;           // where the bike is put after riding to z = 55
        bool wall = false;  // a narrow wall top under it, the wheels hanging free
    };
    const Case cases[] = {
        {"below the ground", {0, -8, 55}},
        {"outside the area", {170, 1, 55}},
        {"perched on a wall top", {60, 1.9f, 55}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Course r;
        if (c.wall) r.solid("WallTop", {60, 0.75f, 55}, {20, 1.5f, 0.3f});
        r.rideTo(55);
        r.seconds(0.5);
        float rode = r.bike.position().z;
        float behind = 20 * std::floor((rode - 3) / 20);  // the spot a few metres back
        ASSERT_GE(behind, 40);
        r.bike.setPosition(c.put);
        r.bike.setEulerAngles({0, 0, 0});
        r.body->velocity = {};
        double put = r.world.scaledTime();
        while (r.motorbike->rescues == 0 && r.world.scaledTime() - put < 4) r.steps(1);
        EXPECT_EQ(r.motorbike->rescues, 1);
        r.seconds(0.5);
        EXPECT_LT(r.world.scaledTime() - put, 3.0);
        EXPECT_TRUE(r.standsOnItsWheels());
        // On the spot a few metres behind where it last rode on its wheels, facing along the
        // course.
        EXPECT_NEAR(r.bike.position().x, 0, 0.05f);
        EXPECT_NEAR(r.bike.position().z, behind, 0.5f);
        EXPECT_NEAR(r.heading(), 0, 0.5f);
    }
}

TEST(Rescue, NoRescueWhileTheLevelIsOverOrHoldsTheBike) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        Course r;
        GameObject panel = r.world.createObject("LevelComplete");
        r.motorbike->endPanels.push_back(panel);
        r.settle();
        if (held)
            r.body->isKinematic = true;
        else
            panel.setActive(true);
        r.bike.setPosition({170, 1, 0});
        r.seconds(3);
        EXPECT_EQ(r.motorbike->rescues, 0);
    }
}

TEST(Rescue, TheSpotIsFlatClearOfVolumesAndNeverAheadOfWhereItWentWrong) {
    Course r;
    // Spots at 40 (under a ramp) and 60 (in a rule's volume) are passed over for 20.
    r.solid("Ramp", {0, 0.3f, 40}, {6, 0.6f, 6}, {-6, 0, 0});
    GameObject volume = r.world.createObject("Volume");
    volume.setPosition({0, 1, 62});
    auto& v = volume.add<engine::Collider>();
    v.isTrigger = true;
    v.size = {8, 4, 4};
    r.rideTo(68);
    r.seconds(0.3);
    r.bike.setPosition({0, -8, 70});
    r.seconds(1);
    ASSERT_EQ(r.motorbike->rescues, 1);
    EXPECT_NEAR(r.bike.position().z, 20, 0.5f);
    // Lost again before it rode on: the same spot, not one further back.
    r.bike.setPosition({0, -8, 20});
    r.seconds(1);
    EXPECT_EQ(r.motorbike->rescues, 2);
    EXPECT_NEAR(r.bike.position().z, 20, 0.5f);
}

TEST(Rescue, AHardHeadOnHitCrashesAGlancingOneSlidesAlongAndNoWallLaunchesTheBike) {
    struct Case {
        const char* what;
        float angle;  // degrees between the bike's way and the wall
        bool crashes;
    };
    const Case cases[] = {{"head on", 90, true}, {"steep", 60, true}, {"glancing", 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Course r;
        // A barrier 1.2 m tall along x at z = 60, met at 20 m/s.
        r.solid("Barrier", {0, 0.6f, 60}, {200, 1.2f, 0.6f});
        float yaw = 90 - c.angle;
        r.place({-20, 0, 50}, yaw);
        r.settle();
        Vec3 way{std::sin(yaw / 57.29578f), 0, std::cos(yaw / 57.29578f)};
        r.body->velocity = way * 20;
        Ride::hold(r.accelerate);
        float highest = 0;
        bool crashed = false;
        for (int i = 0; i < 50 * 6 && !crashed; ++i) {
            r.steps(1);
            highest = std::max(highest, r.bike.position().y);
            crashed = r.motorbike->crashed;
            ASSERT_LT(r.bike.position().z, 60) << "over the barrier";
        }
        EXPECT_EQ(crashed, c.crashes);
        EXPECT_LT(highest, 0.5f) << "lifted by the wall";
        if (!c.crashes) {
            // Turned along the wall and still riding.
            EXPECT_GT(r.planarSpeed(), 8);
            EXPECT_LT(std::abs(r.heading() - 90), 12);
            EXPECT_LT(r.tilt(), 30);
        }
    }
}

TEST(Rescue, RidingIntoARivalsBackIsAKnockNeverASpinOrAFall) {
    // A rival's bike (kinematic, as the race moves them) riding at 20 m/s up +z, met from
    // behind at 29 m/s, square and off its centre line.
    for (float offset : {0.0f, 0.4f, -0.6f}) {
        SCOPED_TRACE(offset);
        Course r;
        GameObject rival = r.world.createObject("Rival");
        rival.setPosition({0, 0, 8});
        auto& box = rival.add<engine::Collider>();
        box.size = {0.8f, 1.2f, 2.1f};
        box.center = {0, 0.6f, 0};
        rival.add<engine::RigidBody>().isKinematic = true;
        auto& follower = rival.add<engine::SplineFollower>();
        follower.path = {{0, 0, 8}, {0, 0, 400}};
        follower.loop = false;
        follower.speed = 20;
        r.place({offset, 0, 0});
        r.settle();
        r.body->velocity = {0, 0, 29};
        Ride::hold(r.accelerate);
        float turned = 0, worstTilt = 0;
        follower.enabled = true;
        for (int i = 0; i < 50 * 3; ++i) {
            r.steps(1);
            turned = std::max(turned, std::abs(r.heading()));
            worstTilt = std::max(worstTilt, r.tilt());
            ASSERT_FALSE(r.motorbike->crashed) << "down after " << i / 50.0f << " s";
        }
        EXPECT_LT(turned, 25) << "spun by the knock";
        EXPECT_LT(worstTilt, 30);
        EXPECT_EQ(r.motorbike->rescues, 0);
    }
}

TEST(Rescue, AHeldBikeStandsOnItsWheelsAtRestAndIsLetGoAtRest) {
    Course r;
    r.rideTo(30);
    ASSERT_GT(r.motorbike->speed, 10);
    r.body->isKinematic = true;
    r.steps(1);
    EXPECT_EQ(r.motorbike->speed, 0);
    EXPECT_TRUE(r.motorbike->grounded);
    r.seconds(2);
    r.body->isKinematic = false;
    r.seconds(1);
    EXPECT_LT(r.planarSpeed(), 0.05f);
    EXPECT_TRUE(r.motorbike->grounded);
}

TEST(Rescue, GravelSlowsABikeRiddenInFlatOutToACrawl) {
    Course r;
    GameObject trap = r.solid("Gravel", {0, 0.01f, 150}, {12, 0.02f, 100});
    trap.add<Gravel>();
    r.place({0, 0, -200});
    r.settle();
    Ride::hold(r.accelerate);
    while (r.bike.position().z < 100) r.steps(1);
    EXPECT_GT(r.motorbike->speed, 20);
    while (r.bike.position().z < 140) r.steps(1);
    EXPECT_LT(r.motorbike->speed, 7);
    EXPECT_GT(r.motorbike->speed, 2);  // still moving on under the throttle
    EXPECT_FALSE(r.motorbike->crashed);
}

}  // namespace
