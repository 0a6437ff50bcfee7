// The spline follower that carries the race rivals round their tracks.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::GameObject;
using engine::SplineFollower;
using engine::Vec3;

/// A square lap of 400 m: 100 m a side, ridden north, west, south and east.
class SplineFollowerTest : public ::testing::Test {
protected:
    // At 50 frames a second and 20 m/s the rider covers 0.4 m a frame, so a side takes 5 s and a
    // lap 20 s. The four points lay out three sides; the fourth, from {-100, 0, 0} back to the
    // start, comes from loop. The follower is not enabled here, so a test that wants the rider
    // moving switches it on itself.
    void SetUp() override {
        game.world().setFps(50);
        rider = game.world().createObject("Rider");
        auto& f = rider.add<SplineFollower>();
        f.path = {{0, 0, 0}, {0, 0, 100}, {-100, 0, 100}, {-100, 0, 0}};
        f.speed = 20;
        f.loop = true;
        rider.setPosition({0, 0, 0});
    }
    SplineFollower& follower() { return *rider.get<SplineFollower>(); }
    /// The travelled distance is a float summed frame by frame: over whole laps it drifts by
    /// millimetres, hence the tolerance.
    void expectAt(Vec3 p, float tolerance = 1e-3f) {
        Vec3 at = rider.position();
        EXPECT_NEAR(at.x, p.x, tolerance);
        EXPECT_NEAR(at.y, p.y, tolerance);
        EXPECT_NEAR(at.z, p.z, tolerance);
    }

    TestWorld game;
    GameObject rider;
};

TEST_F(SplineFollowerTest, StandsStillUntilEnabled) {
    game.seconds(3);
    // An enabled rider would be 60 m along by now.
    expectAt({0, 0, 0});
    EXPECT_FLOAT_EQ(follower().distance, 0);
}

TEST_F(SplineFollowerTest, RidesAtItsSpeedAlongThePathFacingForward) {
    follower().enabled = true;
    game.seconds(1);
    expectAt({0, 0, 20});
    EXPECT_NEAR(rider.eulerAngles().y, 0, 1e-3);
    // Round the first corner: 120 m is 20 m along the second side, heading west.
    game.seconds(5);
    expectAt({-20, 0, 100});
    // Yaw grows from +z towards +x, so west (-x) reads 270, not -90.
    EXPECT_NEAR(rider.eulerAngles().y, 270, 1e-3);
}

TEST_F(SplineFollowerTest, LoopsBackToTheStartOfItsPath) {
    follower().enabled = true;
    game.seconds(20);  // exactly one lap
    expectAt({0, 0, 0}, 0.01f);
    game.seconds(21);  // two laps and 20 m
    expectAt({0, 0, 20}, 0.02f);
    // The distance itself must wrap: after 820 m it is about 20, not 820 with only the position
    // brought back.
    EXPECT_LT(follower().distance, follower().length());
}

TEST_F(SplineFollowerTest, AnOpenPathEndsAtItsLastPoint) {
    follower().loop = false;
    follower().enabled = true;
    // 30 s is worth 600 m, but without the closing side the path is 300 m long, so the rider has
    // to hold the last point for half of the run.
    game.seconds(30);
    expectAt({-100, 0, 0});
}

TEST_F(SplineFollowerTest, StandsStillAtTimeScaleZeroAndGoesOnAfter) {
    follower().enabled = true;
    game.seconds(1);
    game.world().setTimeScale(0);
    game.seconds(5);
    expectAt({0, 0, 20});
    game.world().setTimeScale(1);
    game.seconds(1);
    expectAt({0, 0, 40});
}

TEST_F(SplineFollowerTest, ScaledTimeSetsThePace) {
    game.world().setTimeScale(0.5f);
    follower().enabled = true;
    // 2 s at half time scale is 1 s of riding, so 20 m.
    game.seconds(2);
    expectAt({0, 0, 20});
}

TEST_F(SplineFollowerTest, StopsWhereItIsWhenDisabled) {
    follower().enabled = true;
    game.seconds(2);
    follower().enabled = false;
    // The 60 m this time is worth must not be made up later: the ride resumes from 40 m.
    game.seconds(3);
    expectAt({0, 0, 40});
    follower().enabled = true;
    game.seconds(1);
    expectAt({0, 0, 60});
}

TEST_F(SplineFollowerTest, StandsStillUnderAnInactiveParent) {
    GameObject level = game.world().createObject("Level", {}, false);
    GameObject rival = game.world().createObject("Rival", level);
    // Speed keeps its default, so the 10 m expected after one active second also pins that default
    // at 10 m/s.
    auto& f = rival.add<SplineFollower>();
    f.path = follower().path;
    f.enabled = true;
    rival.setPosition({0, 0, 0});
    game.seconds(1);
    EXPECT_FLOAT_EQ(rival.position().z, 0);
    level.setActive(true);
    game.seconds(1);
    EXPECT_NEAR(rival.position().z, 10, 1e-3);
}

TEST_F(SplineFollowerTest, ANegativeSpeedRidesTheLoopBackwards) {
    follower().speed = -20;
    follower().enabled = true;
    game.seconds(1);  // 20 m back from the start: on the closing side, heading west
    expectAt({-20, 0, 0});
    // Going backwards wraps too: 20 m before the start is 380 m into the 400 m lap, not -20.
    EXPECT_GE(follower().distance, 0);
    // The closing side is laid out eastwards, yet the rider faces west: it looks where it is
    // going, not along the order of the points.
    EXPECT_NEAR(rider.eulerAngles().y, 270, 1e-3);
    game.seconds(20);
    expectAt({-20, 0, 0}, 0.01f);
}

TEST(SplineFollowerPath, PathsTooShortToRideKeepTheirPlace) {
    TestWorld game;
    // No points, one point, and two points in the same place all leave nothing to ride along. The
    // object must stay where it was put and not be moved onto the path's own point.
    for (std::vector<Vec3> path : {std::vector<Vec3>{}, std::vector<Vec3>{{5, 0, 5}},
                                   std::vector<Vec3>{{5, 0, 5}, {5, 0, 5}}}) {
        GameObject o = game.world().createObject("Still");
        o.setPosition({1, 2, 3});
        auto& f = o.add<SplineFollower>();
        f.path = path;
        f.enabled = true;
        game.seconds(1);
        EXPECT_FLOAT_EQ(o.position().x, 1) << path.size() << " point(s)";
        EXPECT_FLOAT_EQ(o.position().z, 3) << path.size() << " point(s)";
    }
}

}  // namespace
