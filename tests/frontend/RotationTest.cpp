// The preview spin, the drag turn and the camera orbit, on bare objects.
#include <gtest/gtest.h>

#include "frontend/Rotation.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// Compares orientations, not Euler numbers, so a yaw of 500 and one of 140 count as equal.
double angleTo(engine::GameObject o, Vec3 euler) {
    return engine::angleBetween(o.rotation(), engine::Quat::fromEuler(euler));
}

// Speed 1 is 90 degrees per second of scaled time: 0.25 gives 22.5, a time scale of 0.5 halves 90
// to 45, and a time scale of 0 stops the turn.
TEST(PlayerRotation, TurnsSpeedQuarterTurnsPerScaledSecond) {
    struct Case {
        float speed;
        float timeScale;
        float degreesAfterOneSecond;
    };
    const Case cases[] = {{1, 1, 90},   {0, 1, 0}, {0.25f, 1, 22.5f},
                          {-1, 1, -90}, {1, 0, 0}, {1, 0.5f, 45}};
    for (const Case& c : cases) {
        TestWorld game;
        // At 50 frames a second, the 50 frames below make one unscaled second.
        game.world().setFps(50);
        engine::GameObject bike = game.world().createObject("Bike");
        bike.setEulerAngles({10, 0, 0});
        bike.add<PlayerRotation>().Speed = c.speed;
        game.world().setTimeScale(c.timeScale);
        game.frames(50);
        // About its own Y axis: the X tilt stays.
        engine::Quat want = bike.rotation();
        // `want` holds the bike's measured rotation. The probe builds the expected one from the
        // same tilt and a single turn, which the bike's 50 small turns must add up to.
        engine::GameObject probe = game.world().createObject("Probe");
        probe.setEulerAngles({10, 0, 0});
        probe.rotate(Vec3::up(), c.degreesAfterOneSecond);
        EXPECT_LT(engine::angleBetween(want, probe.rotation()), 1e-3)
            << c.speed << " at " << c.timeScale;
    }
}

struct DragWorld {
    TestWorld game;
    engine::GameObject target;
    RotatePlayer* turn = nullptr;
    DragWorld() {
        target = game.world().createObject("Preview");
        turn = &game.world().createObject("TouchArea").add<RotatePlayer>();
        turn->player = target;
        game.frames(1);
    }
    // The finger is reported before the frame runs, so that frame is the one that handles it.
    void frame(int finger, TouchPhase phase, Vec2 at) {
        game.world().input().report(finger, phase, at);
        game.frames(1);
    }
};

// Only the sign of the sideways move counts, not its length: 1 pixel and 749 pixels both turn 5
// degrees. Vertical moves and a resting finger turn nothing.
TEST(RotatePlayer, FiveDegreesPerFrameOfSidewaysMoveWhilePressed) {
    DragWorld d;
    d.frame(0, TouchPhase::Began, {100, 100});
    // Leaves the finger at x 150, so the first pressed step to 151 is a move of 1 pixel.
    d.frame(0, TouchPhase::Moved, {150, 100});
    EXPECT_LT(angleTo(d.target, {0, 0, 0}), 1e-3) << "not pressed";

    d.turn->onPointerDown();
    struct Step {
        TouchPhase phase;
        Vec2 at;
        float yaw;  // the target's angle after the frame
    };
    const Step steps[] = {
        {TouchPhase::Moved, {151, 100}, 5},       {TouchPhase::Moved, {900, 100}, 10},
        {TouchPhase::Stationary, {900, 100}, 10}, {TouchPhase::Moved, {900, 400}, 10},
        {TouchPhase::Moved, {899, 0}, 5},         {TouchPhase::Moved, {0, 0}, 0},
        {TouchPhase::Moved, {-5, 0}, -5},
    };
    for (const Step& s : steps) {
        d.frame(0, s.phase, s.at);
        EXPECT_LT(angleTo(d.target, {0, s.yaw, 0}), 1e-3) << s.at.x << ", " << s.at.y;
    }
    // The last step went from 0 to -5, so position and delta happen to be the same number.
    EXPECT_EQ(d.turn->touch.position.x, -5);
    EXPECT_EQ(d.turn->touch.deltaPosition.x, -5);

    d.turn->onPointerUp();
    d.frame(0, TouchPhase::Moved, {100, 0});
    EXPECT_LT(angleTo(d.target, {0, -5, 0}), 1e-3) << "released";
}

struct OrbitWorld {
    TestWorld game;
    engine::GameObject camera;
    Rotator* orbit = nullptr;
    // The camera gets its start angles before the Rotator is added, and the orbit's rotX and rotY
    // begin from them.
    explicit OrbitWorld(Vec3 start) {
        game.world().setFps(50);  // one physics step a frame
        camera = game.world().createObject("Camera");
        camera.setEulerAngles(start);
        auto& lens = camera.add<engine::Camera>();
        orbit = &camera.add<Rotator>();
        orbit->cam = lens;
    }
    void frame(int finger, TouchPhase phase, Vec2 at) {
        game.world().input().report(finger, phase, at);
        game.frames(1);
    }
};

// Each physics step with a moving finger adds the offset from the drag start times rotspeed, dir
// and the step's 0.02 s. Sideways offset goes to rotX, and vertical offset goes to rotY with the
// sign reversed: 100 pixels right at 0.5 and -1 gives 100 * 0.5 * 0.02 * -1 = -1.
TEST(Rotator, TurnsByTheDistanceFromTheDragStart) {
    struct Case {
        float rotspeed;
        float dir;
        Vec2 from;
        Vec2 to;
        float dRotX;
        float dRotY;
    };
    const Case cases[] = {
        {0.5f, -1, {200, 200}, {300, 200}, -1, 0},  // right: tilt down
        {0.5f, -1, {200, 200}, {200, 300}, 0, 1},   // up: turn
        {0.5f, -1, {200, 200}, {100, 100}, 1, -1},
        {0.5f, 1, {200, 200}, {300, 300}, 1, -1},  // dir reverses both
        {1, -1, {0, 0}, {50, 0}, -1, 0},
        {0.5f, -1, {200, 200}, {200, 200}, 0, 0},
    };
    for (const Case& c : cases) {
        OrbitWorld w({20, 30, 0});
        w.orbit->rotspeed = c.rotspeed;
        w.orbit->dir = c.dir;
        w.frame(0, TouchPhase::Began, c.from);
        EXPECT_NEAR(w.orbit->rotX, 20, 1e-4);
        EXPECT_NEAR(w.orbit->rotY, 30, 1e-4);
        // Two steps with the finger moving, one held still.
        w.frame(0, TouchPhase::Moved, c.to);
        // The same point again still turns, because the offset is taken from the drag start and
        // not from the previous frame. The stationary frame adds nothing, hence the factor 2
        // below.
        w.frame(0, TouchPhase::Moved, c.to);
        w.frame(0, TouchPhase::Stationary, c.to);
        EXPECT_NEAR(w.orbit->rotX, 20 + 2 * c.dRotX, 1e-4) << c.to.x << ", " << c.to.y;
        EXPECT_NEAR(w.orbit->rotY, 30 + 2 * c.dRotY, 1e-4) << c.to.x << ", " << c.to.y;
        if (c.from.x != c.to.x || c.from.y != c.to.y) {
            EXPECT_LT(angleTo(w.camera, {w.orbit->rotX, w.orbit->rotY, 0}), 1e-3);
        }
    }
}

// Ending a drag resets its start to 0, 0. A move with no new Began then counts its full position
// as the offset: x 100 gives -1 with the default rotspeed and dir.
TEST(Rotator, AnEndedDragMeasuresTheNextMoveFromTheOrigin) {
    OrbitWorld w({0, 0, 0});
    w.frame(0, TouchPhase::Began, {500, 500});
    w.frame(0, TouchPhase::Ended, {500, 500});
    EXPECT_EQ(w.orbit->initTouch.position.x, 0);
    EXPECT_EQ(w.orbit->initTouch.position.y, 0);
    w.frame(0, TouchPhase::Moved, {100, 0});
    EXPECT_NEAR(w.orbit->rotX, -1, 1e-4);
    EXPECT_NEAR(w.orbit->rotY, 0, 1e-4);
}

TEST(Rotator, AnglesAreNeitherClampedNorWrapped) {
    OrbitWorld w({0, 0, 0});
    w.frame(0, TouchPhase::Began, {0, 0});
    // Each step adds 1000 * 0.5 * 0.02 = 10 degrees, so 50 steps reach 500. The camera shows that
    // as 500 - 360 = 140, while rotY keeps the full sum.
    for (int i = 0; i < 50; ++i) w.frame(0, TouchPhase::Moved, {0, 1000});
    EXPECT_NEAR(w.orbit->rotY, 500, 1e-2);
    EXPECT_LT(angleTo(w.camera, {0, 140, 0}), 1e-2);
}

TEST(Rotator, NoPhysicsStepAppliesNothing) {
    OrbitWorld w({0, 0, 0});
    w.frame(0, TouchPhase::Began, {0, 0});
    // The drag starts at normal speed and time stops only afterwards, so the frame below has an
    // offset of 100 pixels but no physics step to apply it.
    w.game.world().setTimeScale(0);
    w.frame(0, TouchPhase::Moved, {100, 0});
    EXPECT_EQ(w.orbit->rotX, 0);
}

}  // namespace
