#include "client/ChaseCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Control.h"
#include "platform/physics/PhysicsSimulation.h"
#include "tests/support/TestWorld.h"

namespace {

using client::ChaseCamera;
using client::SceneQuery;
using engine::GameObject;
using engine::Vec3;

/// A bike-sized body standing on flat ground, facing +z, and whatever solid boxes a case
/// puts round it.
struct Yard {
    engine::World world;
    GameObject body;
    Yard() {
        world.scenes().add("Yard", 0, [](engine::World&) {});
        world.launch({}, "Yard");
        solid({0, -0.5f, 0}, {400, 1, 400});
        body = world.createObject("Bike");
        body.add<engine::RigidBody>();
        body.add<engine::Collider>().size = {0.6f, 1.2f, 2};
        body.setPosition({0, 0.6f, 0});
    }
    GameObject solid(Vec3 at, Vec3 size) {
        GameObject o = world.createObject("Solid");
        o.setPosition(at);
        o.add<engine::Collider>().size = size;
        return o;
    }
    /// Where the camera settles after a second of following the standing body.
    client::CameraPose settle(Vec3 offset) {
        SceneQuery scene;
        scene.refresh(world);
        ChaseCamera camera;
        ChaseCamera::Rest rest;
        rest.offset = offset;
        client::CameraPose pose;
        for (int i = 0; i < 50; ++i) pose = camera.update(body, rest, 0.02f, scene);
        return pose;
    }
};

TEST(ChaseCamera, StandsBehindAndAboveOnOpenGround) {
    Yard yard;
    client::CameraPose pose = yard.settle({0, 3.5f, -7});
    EXPECT_NEAR(pose.position.x, 0, 1e-3);
    EXPECT_NEAR(pose.position.y, 0.6f + 3.5f, 0.05f);
    EXPECT_NEAR(pose.position.z, -7, 0.05f);
    // It looks forward and down at the rider.
    Vec3 view = pose.rotation.rotate({0, 0, 1});
    EXPECT_GT(view.z, 0.8f);
    EXPECT_LT(view.y, 0);
}

TEST(ChaseCamera, AnObstacleOnTheArmSwingsTheCameraClearOfIt) {
    struct Case {
        const char* what;
        Vec3 at, size;
        Vec3 offset;
        float steepest;         // degrees the camera may look down on the rider from
        bool building = false;  // drawn with awnings standing out from its walls
    };
    // Over a wall behind, the camera rises; a wall beside the arm turns the view a little
    // rather than looking straight down.
    const Case cases[] = {
        {"a wall behind the bike", {0, 5, -4}, {20, 10, 1}, {0, 3.5f, -7}, 90},
        {"a wall to the side of the arm", {-2.5f, 5, -3}, {1, 10, 20}, {-4, 3, -7}, 40},
        {"a low roof over the bike", {0, 3, -3}, {20, 1, 20}, {0, 3.5f, -7}, 40},
        {"an arm that would go under the ground", {0, -0.5f, 0}, {1, 1, 1}, {0, -3, -7}, 40},
        {"a building's awnings beside the arm",
         {6.4f, 6, 0},
         {10, 12, 40},
         {0, 3.5f, -7},
         40,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Yard yard;
        GameObject o = yard.solid(c.at, c.size);
        if (c.building) o.add<engine::Visual>().model = "building";
        client::CameraPose pose = yard.settle(c.offset);
        SceneQuery scene;
        scene.refresh(yard.world);
        EXPECT_FALSE(scene.inside(pose.position, ChaseCamera::kNearClearance - 0.01f, true))
            << pose.position.x << " " << pose.position.y << " " << pose.position.z;
        // Still on the bike's side of the obstacle: nothing solid between them.
        Vec3 pivot = yard.body.position() + Vec3{0, 1.3f, 0};
        Vec3 arm = pose.position - pivot;
        float length = arm.length();
        EXPECT_GE(scene.raycast(pivot, arm / length, length, yard.body, true), length - 1e-3f);
        // Not pushed into the rider's back: it swings over the wall or under the roof.
        EXPECT_GE(length, ChaseCamera::kLeastArm - 0.05f);
        EXPECT_LE(engine::degrees(std::atan2(arm.y, std::hypot(arm.x, arm.z))), c.steepest);
    }
}

/// Rides a level scene on the physics with the player's own controls, weaving into the
/// walls and kerbs, and checks the camera every frame.
void rideAndWatch(const char* sceneName, int frames) {
    TestWorld game;
    engine::PhysicsSimulation physics;
    physics.attach(game.world());
    game.launch(sceneName);
    game.frames(5);
    engine::World& world = game.world();
    // The level's instruction waits for its OK, as the player would give it.
    for (engine::Button* b : world.componentsOfType<engine::Button>())
        if (b->gameObject().name() == "Ok" && b->gameObject().activeInHierarchy()) b->click();
    game.frames(2);
    GameObject bike, eye;
    for (engine::RigidBody* b : world.componentsOfType<engine::RigidBody>())
        if (b->gameObject().compareTag("Player") && b->gameObject().activeInHierarchy())
            bike = b->gameObject();
    ASSERT_TRUE(bike.exists());
    for (engine::Camera* c : world.componentsOfType<engine::Camera>())
        if (c->gameObject().parent() == bike) eye = c->gameObject();
    ASSERT_TRUE(eye.exists());
    engine::Control *throttle = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr;
    for (engine::Control* c : world.componentsOfType<engine::Control>()) {
        if (c->axis == "throttle") throttle = c;
        if (c->axis == "brake") brake = c;
        if (c->axis == "steer" && c->value < 0) left = c;
        if (c->axis == "steer" && c->value > 0) right = c;
    }
    ASSERT_TRUE(throttle && brake && left && right);
    ChaseCamera camera;
    ChaseCamera::Rest rest;
    rest.offset = eye.localPosition();
    SceneQuery scene;
    int checked = 0;
    Vec3 start = bike.position();
    float farthest = 0;
    for (int f = 0; f < frames; ++f) {
        // Each 8 s: ahead, a hard turn, ahead again, then backing up hard, so the ride
        // ends up against walls with the camera swung round behind it.
        int phase = f % 400;
        auto hold = [](engine::Control* c, bool on) { on ? c->press(7) : c->release(7); };
        hold(throttle, phase < 250);
        hold(brake, phase >= 250);
        hold((f / 400) % 2 ? left : right, phase >= 100 && phase < 160);
        hold((f / 400) % 2 ? right : left, false);
        world.runFrame();
        scene.refresh(world);
        client::CameraPose pose = camera.update(bike, rest, 0.02f, scene);
        ASSERT_FALSE(scene.inside(pose.position))
            << sceneName << " frame " << f << " at " << pose.position.x << " " << pose.position.y
            << " " << pose.position.z;
        // The rider stays in view: no solid between them, and the camera no nearer than its
        // least arm (the levels leave room for it everywhere).
        Vec3 pivot = bike.position() + Vec3{0, 1.3f, 0};
        Vec3 arm = pose.position - pivot;
        float length = arm.length();
        // What is drawn (awnings) counts too, unless the rider rides under it.
        bool drawn = !scene.inside(pivot, 0, true);
        ASSERT_GE(length, ChaseCamera::kLeastArm - 0.05f) << sceneName << " frame " << f;
        ASSERT_FALSE(scene.inside(pose.position, 0, drawn)) << sceneName << " frame " << f;
        ASSERT_GE(scene.raycast(pivot, arm / length, length, bike, drawn), length - 1e-3f)
            << sceneName << " frame " << f << ": a solid between the camera and the rider";
        ++checked;
        farthest = std::max(farthest, (bike.position() - start).length());
    }
    EXPECT_EQ(checked, frames);
    EXPECT_GT(farthest, 50) << sceneName << ": the ride went nowhere";
}

TEST(ChaseCamera, NeverInsideASolidAlongARideOfEachLevelScene) {
    for (const char* scene : {"GamePlay", "StuntMode", "RaceMode"}) {
        SCOPED_TRACE(scene);
        rideAndWatch(scene, 1600);
    }
}

}  // namespace
