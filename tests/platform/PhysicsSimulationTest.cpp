/*
 * Runs rigid bodies, solids and trigger volumes through whole frames and checks where they end up
 * and which callbacks fire. PhysicsWorld supplies a started 50 fps world with the simulation
 * attached, plus helpers for a ground box and a falling body. Listener only counts callbacks, so a
 * test can tell a single enter from repeated ones.
 */
#include "platform/physics/PhysicsSimulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/World.h"

namespace {

using namespace engine;

/// Records what a volume or a solid hears.
class Listener final : public Behaviour {
    PILLION_BEHAVIOUR(Listener)
public:
    int enters = 0, stays = 0, exits = 0, collisions = 0;
    void onTriggerEnter(const TriggerContact&) override { ++enters; }
    void onTriggerStay(const TriggerContact&) override { ++stays; }
    void onTriggerExit(const TriggerContact&) override { ++exits; }
    void onCollisionEnter(const Collision&) override { ++collisions; }
};

struct PhysicsWorld {
    World world;
    PhysicsSimulation sim;
    PhysicsWorld() {
        world.setFps(50);
        sim.attach(world);
        world.scenes().add("Test", 0, [](World&) {});
        world.launch({}, "Test");
    }
    GameObject ground() {
        GameObject g = world.createObject("Ground");
        g.setPosition({0, -0.5f, 0});
        g.add<Collider>().size = {100, 1, 100};
        return g;
    }
    GameObject body(Vec3 at, float mass = 1) {
        GameObject b = world.createObject("Body");
        b.setTag("Player");
        b.setPosition(at);
        b.add<RigidBody>().mass = mass;
        b.add<Collider>();
        return b;
    }
    void seconds(double s) {
        for (int i = 0; i < int(s * 50 + 0.5); ++i) world.runFrame();
    }
};

TEST(PhysicsSimulation, ABodyFallsAndRestsOnTheGround) {
    PhysicsWorld p;
    p.ground();
    GameObject b = p.body({0, 5, 0});
    p.seconds(3);
    // The ground's top is at y = 0, so the body's centre settles half its height above that.
    EXPECT_NEAR(b.position().y, 0.5f, 0.05f);
}

TEST(PhysicsSimulation, AKinematicBodyStaysWhereTheSceneHasIt) {
    PhysicsWorld p;
    GameObject b = p.body({0, 5, 0});
    b.get<RigidBody>()->isKinematic = true;
    p.seconds(1);
    EXPECT_FLOAT_EQ(b.position().y, 5.0f);
}

TEST(PhysicsSimulation, AContinuousForceChangesVelocityByForceTimesStepOverMass) {
    PhysicsWorld p;
    GameObject b = p.body({0, 50, 0}, 2);
    // Cancel gravity with an upward force and push sideways for exactly one step.
    b.get<RigidBody>()->addForce({10, 2 * 9.81f, 0});
    p.world.runFrame();
    // With mass 2, the upward force of 2 * 9.81 cancels gravity, and the sideways 10 gives 10 *
    // 0.02 / 2 = 0.1 after a single step.
    EXPECT_NEAR(b.get<RigidBody>()->velocity.x, 10 * 0.02 / 2, 1e-4);
    EXPECT_NEAR(b.get<RigidBody>()->velocity.y, 0, 1e-4);
}

TEST(PhysicsSimulation, ABodyRidingThroughAVolumeEntersStaysAndLeavesOnce) {
    PhysicsWorld p;
    GameObject volume = p.world.createObject("Volume");
    volume.setPosition({10, 50, 0});
    auto& c = volume.add<Collider>();
    c.isTrigger = true;
    c.size = {2, 2, 2};
    auto& heard = volume.add<Listener>();
    GameObject b = p.body({0, 50, 0});
    b.get<RigidBody>()->velocity = {10, 0, 0};
    for (int i = 0; i < 150; ++i) {
        // A force lasts for one step, so it is added again before each frame; otherwise the body
        // would sink below the volume. At speed 10 the 150 frames cover about 30 units, well past
        // the volume, which ends at x = 11.
        b.get<RigidBody>()->addForce({0, 9.81f, 0});  // fly level
        p.world.runFrame();
    }
    EXPECT_EQ(heard.enters, 1);
    EXPECT_EQ(heard.exits, 1);
    EXPECT_GT(heard.stays, 0);
}

TEST(PhysicsSimulation, HittingASolidBeginsOneCollisionWhileTouching) {
    PhysicsWorld p;
    GameObject g = p.ground();
    auto& heard = g.add<Listener>();
    p.body({0, 2, 0});
    p.seconds(2);
    // The body stays in contact after landing, so a count of 1 shows that resting does not raise
    // the callback again.
    EXPECT_EQ(heard.collisions, 1);
}

TEST(PhysicsSimulation, TheSameRideGivesTheSameTrajectory) {
    auto ride = [] {
        PhysicsWorld p;
        p.ground();
        GameObject b = p.body({0, 3, 0});
        b.get<RigidBody>()->velocity = {3, 4, 1};
        p.seconds(2);
        return b.position();
    };
    Vec3 a = ride(), b = ride();
    // Each ride has its own world, so exact equality means that nothing carries over between runs
    // and no step depends on timing.
    EXPECT_EQ(a, b);
}

TEST(PhysicsSimulation, ADeactivatedColliderLeavesTheSimulation) {
    PhysicsWorld p;
    GameObject g = p.ground();
    GameObject b = p.body({0, 1, 0});
    p.seconds(0.5);
    // The ground counts as a body here, although it has no RigidBody.
    EXPECT_EQ(p.sim.bodyCount(), 2u);
    g.setActive(false);
    p.seconds(1);
    EXPECT_EQ(p.sim.bodyCount(), 1u);
    // The body had come to rest on the ground, so it must start falling again once its support is
    // gone.
    EXPECT_LT(b.position().y, 0);
}

}  // namespace
