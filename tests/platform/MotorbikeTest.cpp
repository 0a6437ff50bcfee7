/*
 * Drives a motorbike with pointer presses on a flat road and checks the pose that results. Each
 * test builds its own Ride, whose constructor starts a 50 fps world with physics attached and then
 * adds the road, the bike and two controls. A test presses or releases a control, runs whole
 * frames, and reads back the bike's pose or the rider's fields.
 */
#include "platform/Riding.h"

#include <gtest/gtest.h>

#include "platform/PlayerInput.h"
#include "platform/physics/PhysicsSimulation.h"

namespace {

using namespace engine;

struct Ride {
    World world;
    PhysicsSimulation physics;
    GameObject bike;
    Motorbike* rider = nullptr;
    Ride() {
        world.setFps(50);
        physics.attach(world);
        world.scenes().add("Road", 0, [](World&) {});
        world.launch({}, "Road");
        GameObject road = world.createObject("Road");
        road.setPosition({0, -0.5f, 0});
        // A box 1 high centred at y = -0.5 has its top at y = 0, so the bike's 1.2 high box rests
        // with its centre at 0.6.
        road.add<Collider>().size = {400, 1, 400};
        bike = world.createObject("Bike");
        bike.setPosition({0, 0.6f, 0});
        bike.add<RigidBody>().mass = 180;
        bike.add<Collider>().size = {0.8f, 1.2f, 2};
        rider = &bike.add<Motorbike>();
        accelerate = control("Accelerate", "throttle", 1);
        right = control("Right", "steer", 1);
    }
    GameObject control(const char* name, const char* axis, float value) {
        GameObject o = world.createObject(name);
        auto& c = o.add<Control>();
        c.axis = axis;
        c.value = value;
        return o;
    }
    GameObject accelerate, right;
    void seconds(double s) {
        // Adding 0.5 before truncating rounds to the nearest frame, so a product just under a
        // whole number loses none.
        for (int i = 0; i < int(s * 50 + 0.5); ++i) world.runFrame();
    }
};

TEST(Motorbike, ThrottleRidesForwardAlongTheHeading) {
    Ride r;
    r.bike.setEulerAngles({0, 90, 0});  // facing +x
    pointerDown(r.world, r.accelerate);
    r.seconds(2);
    EXPECT_EQ(r.rider->throttle, 1);
    EXPECT_GT(r.bike.position().x, 8);
    EXPECT_NEAR(r.bike.position().z, 0, 0.2f);
    EXPECT_NEAR(r.bike.position().y, 0.6f, 0.1f);
}

TEST(Motorbike, SteeringTurnsOnlyWhileMoving) {
    Ride r;
    pointerDown(r.world, r.right);
    r.seconds(1);
    EXPECT_NEAR(r.bike.eulerAngles().y, 0, 1e-3);
    // Steering is still held from before, so throttle is the only thing that changes.
    pointerDown(r.world, r.accelerate);
    r.seconds(2);
    float yaw = r.bike.eulerAngles().y;
    EXPECT_GT(yaw, 10);
    EXPECT_LT(yaw, 180);
}

TEST(Motorbike, AHeldBikeDoesNotMoveAndNoInputLeavesTheBikeAlone) {
    Ride r;
    r.bike.get<RigidBody>()->isKinematic = true;
    pointerDown(r.world, r.accelerate);
    r.seconds(1);
    EXPECT_NEAR(r.bike.position().z, 0, 1e-4);
    EXPECT_EQ(r.rider->speed, 0);
    // With no input the rider never touches the pose a level set.
    r.bike.get<RigidBody>()->isKinematic = false;
    pointerUp(r.world, r.accelerate);
    r.bike.setEulerAngles({0, 33, 0});
    r.seconds(0.5);
    EXPECT_NEAR(r.bike.eulerAngles().y, 33, 1e-2);
}

}  // namespace
