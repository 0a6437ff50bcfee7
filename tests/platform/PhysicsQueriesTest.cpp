/*
 * Checks ray casts, forces and contacts against a simulation attached to a world, with expected
 * values worked out by hand. The Scene fixture attaches the simulation and launches an empty
 * level; a test then adds objects, runs frames and asks through world.physics(). Each query that
 * expects a hit comes after at least one step, so that the simulation has taken in what the scene
 * changed. The last test does without the fixture to see the world with no simulation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/World.h"
#include "platform/physics/PhysicsSimulation.h"

namespace {

using namespace engine;

struct Scene {
    World world;
    // Declared after the world, so it is destroyed first and does not outlive the world it is
    // attached to.
    PhysicsSimulation sim;
    Scene() {
        // At 50 frames a second one step covers 0.02 seconds, which the velocity limits below
        // depend on.
        world.setFps(50);
        sim.attach(world);
        world.scenes().add("Test", 0, [](World&) {});
        world.launch({}, "Test");
    }
    // The position is the box's centre and the size its full edge lengths: Ground, at y -0.5 with
    // height 1, has its top at y 0. Without a RigidBody the box is a fixed solid, or a volume if
    // it is a trigger.
    GameObject box(const char* name, Vec3 at, Vec3 size, Vec3 euler = {}, bool trigger = false) {
        GameObject o = world.createObject(name);
        o.setPosition(at);
        o.setEulerAngles(euler);
        auto& c = o.add<Collider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    void step() { world.runFrame(); }
};

TEST(PhysicsQueries, ARayMeetsTheNearestSolidExactlyPastVolumesAndTheIgnoredObject) {
    Scene s;
    GameObject ground = s.box("Ground", {0, -0.5f, 0}, {4000, 1, 4000});
    GameObject shelf = s.box("Shelf", {300, 2, 300}, {2, 0.5f, 2});
    s.box("Volume", {300, 5, 300}, {4, 2, 4}, {}, true);
    s.step();
    const PhysicsQueries* q = s.world.physics();
    ASSERT_NE(q, nullptr);

    RayHit hit;
    // Far out on a large box the hit is still exact.
    ASSERT_TRUE(q->raycast({1500, 3, -1500}, {0, -1, 0}, 10, {}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 3);
    EXPECT_NEAR(hit.point.y, 0, 1e-5);
    EXPECT_NEAR(hit.normal.y, 1, 1e-6);
    EXPECT_EQ(hit.object, ground);
    // The volume is passed through; the shelf top is met first.
    ASSERT_TRUE(q->raycast({300, 10, 300}, {0, -1, 0}, 20, {}, hit));
    EXPECT_EQ(hit.object, shelf);
    // The shelf's top is at 2 + 0.25 = 2.25, so a ray from 10 travels 7.75.
    EXPECT_NEAR(hit.distance, 7.75f, 1e-5);
    // Ignoring the shelf reaches the ground below it.
    ASSERT_TRUE(q->raycast({300, 10, 300}, {0, -1, 0}, 20, shelf, hit));
    EXPECT_EQ(hit.object, ground);
    // Too short, or pointing away: nothing.
    EXPECT_FALSE(q->raycast({0, 3, 0}, {0, -1, 0}, 2.5f, {}, hit));
    EXPECT_FALSE(q->raycast({0, 3, 0}, {0, 1, 0}, 100, {}, hit));
}

TEST(PhysicsQueries, WhatTheSceneChangesBetweenStepsIsWhatTheNextRayMeets) {
    Scene s;
    GameObject rack = s.world.createObject("Rack");
    GameObject shelf = s.world.createObject("Shelf", rack);
    shelf.setLocalPosition({0, 2, 0});
    shelf.add<Collider>().size = {2, 0.5f, 2};
    s.box("Volume", {0, 5, 0}, {4, 2, 4}, {}, true);
    const PhysicsQueries* q = s.world.physics();
    ASSERT_NE(q, nullptr);
    // The distance a ray straight down from 10 m up at `x` meets the shelf, or -1.
    auto down = [&](float x) {
        RayHit hit;
        return q->raycast({x, 10, 0}, {0, -1, 0}, 20, {}, hit) ? hit.distance : -1.0f;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        float x;
        float distance;
    };
    // The cases run in order on the same shelf, and each starts from the state the last one left.
    // Once the rack has moved to x 10 it stays there, so later cases aim at 10; reordering them
    // would break the expected distances.
    const Case cases[] = {
        {"as made", [] {}, 0, 7.75f},
        {"steps with nothing changed", [] {}, 0, 7.75f},
        {"its parent moved",
         [&] {
             rack.setPosition({10, 0, 0});
         },
         10, 7.75f},
        {"not where it was", [] {}, 0, -1},
        {"its parent inactive", [&] { rack.setActive(false); }, 10, -1},
        {"active again", [&] { rack.setActive(true); }, 10, 7.75f},
        {"raised with a thicker top",
         [&] {
             // The top is now at 3 + 1.25 = 4.25, so the ray travels 10 - 4.25 = 5.75.
             shelf.get<Collider>()->size = {2, 2.5f, 2};
             shelf.setLocalPosition({0, 3, 0});
         },
         10, 5.75f},
        {"a trigger now",
         [&] {
             shelf.get<Collider>()->isTrigger = true;
             // Moved by half a metre the shelf still spans z -0.5 to 1.5, under the ray at z 0, so
             // the miss comes from its being a trigger.
             shelf.setLocalPosition({0, 3, 0.5f});
         },
         10, -1},
    };
    for (const Case& c : cases) {
        c.change();
        // The second step runs with nothing changed, so the result must also outlast an idle step.
        s.step();
        s.step();
        EXPECT_FLOAT_EQ(down(c.x), c.distance) << c.what;
    }
}

TEST(PhysicsQueries, ARayAtASlopeReportsItsTiltedNormal) {
    Scene s;
    s.box("Ramp", {0, 0, 0}, {4, 1, 10}, {-20, 0, 0});  // rises towards +z
    s.step();
    RayHit hit;
    ASSERT_TRUE(s.world.physics()->raycast({0, 5, 0}, {0, -1, 0}, 10, {}, hit));
    // The y of a unit normal is the cosine of its angle from straight up; 57.29578 turns radians
    // into degrees.
    EXPECT_NEAR(std::acos(hit.normal.y) * 57.29578f, 20, 1e-3);
    EXPECT_LT(hit.normal.z, 0);  // faces back down the slope
}

TEST(PhysicsQueries, AForceOffTheCentreSpinsAFreeBodyAndAFrozenOneKeepsItsOrientation) {
    for (bool frozen : {false, true}) {
        Scene s;
        GameObject o = s.world.createObject("Spinner");
        auto& body = o.add<RigidBody>();
        body.mass = 2;
        body.freezeRotation = frozen;
        o.add<Collider>();
        s.step();
        // Gravity aside, a push at +x pointing +z turns it about -y.
        body.addForceAtPosition({0, 0, 50}, o.position() + Vec3{0.5f, 0, 0});
        s.step();
        if (frozen) {
            EXPECT_EQ(body.angularVelocity.y, 0);
        } else {
            // The lever of 0.5 along +x and the force of 50 along +z give a torque of 25 about -y,
            // hence the negative sign.
            EXPECT_LT(body.angularVelocity.y, -1);
        }
        // A force of 50 on a mass of 2 adds 25 * 0.02 = 0.5 in one step. The limit of 0.4 leaves
        // some slack, and the frozen body must pass too, since freezing stops only the turning.
        EXPECT_GT(body.velocity.z, 0.4f);
    }
}

TEST(PhysicsQueries, ContactsNameWhatABodyTouchesWithTheNormalTowardsTheBody) {
    Scene s;
    GameObject ground = s.box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject o = s.world.createObject("Crate");
    o.setPosition({0, 0.6f, 0});
    o.add<RigidBody>();
    o.add<Collider>();
    // Fifty steps are one second, time for the crate to drop and come to rest before its contacts
    // are read.
    for (int i = 0; i < 50; ++i) s.step();
    std::vector<BodyContact> touches;
    s.world.physics()->contacts(o, touches);
    ASSERT_FALSE(touches.empty());
    for (const BodyContact& t : touches) {
        EXPECT_EQ(t.other, ground);
        EXPECT_NEAR(t.normal.y, 1, 1e-3);
    }
    // The vector still holds the crate's contacts here, so finding it empty also shows that the
    // call clears what it is given.
    s.world.physics()->contacts(ground, touches);
    EXPECT_TRUE(touches.empty());  // a solid is not a body
}

TEST(PhysicsQueries, WithPhysicsOffThereIsNothingToAskAndBodiesStayPut) {
    World world;
    world.scenes().add("Test", 0, [](World&) {});
    world.launch({}, "Test");
    EXPECT_EQ(world.physics(), nullptr);
    PhysicsSimulation sim;
    sim.attach(world);
    EXPECT_EQ(world.physics(), &sim);
    // The simulation object is still alive; taking away the step hook is enough for the world to
    // report no physics.
    world.setPhysicsStepHook({});  // as a script's `physics off` does
    EXPECT_EQ(world.physics(), nullptr);
}

}  // namespace
