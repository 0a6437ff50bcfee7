#include "guide/CourseGuide.h"

#include <gtest/gtest.h>

#include "platform/World.h"

namespace {

using namespace engine;

/// A bike on an L of road (north 100 m, then east 50 m) with a stop at the far end, and the
/// HUD the guide drives.
struct Road {
    World world;
    GameObject bike, stopAt, level;
    CourseGuide* guide = nullptr;
    Road() {
        world.scenes().add("Level", 0, [](World&) {});
        world.launch({}, "Level");
        level = world.createObject("Level");
        bike = world.createObject("Bike");
        stopAt = world.createObject("DropOff", level);
        stopAt.setPosition({50, 0, 100});
        GameObject hud = world.createObject("Hud");
        guide = &world.createObject("Guide").add<CourseGuide>();
        guide->bike = bike;
        guide->arrow = world.createObject("GuideArrow", hud);
        guide->distance = world.createObject("GuideDistance", hud).add<TextLabel>();
        guide->speedometer = world.createObject("Speedometer", hud).add<TextLabel>();
        guide->stopSign = world.createObject("GuideStop", hud, false);
        guide->prompt = world.createObject("GuidePrompt", hud).add<TextLabel>();
        guide->warning = world.createObject("GuideWarning", hud, false);
        guide->mission = world.createObject("GuideMission", hud).add<TextLabel>();
        guide->lookahead = 10;
        guide->courses.push_back({level,
                                  {{0, 0, 0}, {0, 0, 100}, {50, 0, 100}},
                                  {},
                                  false,
                                  {{stopAt, true, "Drop Sam at the market"}}});
    }
    void at(Vec3 p, float heading) {
        bike.setPosition(p);
        bike.setEulerAngles({0, heading, 0});
        world.runFrame();
    }
    float arrowAngle() const {
        return std::remainder(float(guide->arrow.localRotation().toEuler().z), 360.0f);
    }
};

TEST(CourseGuide, TheArrowTurnsTheWayTheRoadGoesFromTheHeading) {
    Road r;
    r.at({0, 0, 20}, 0);  // heading up the road
    EXPECT_NEAR(r.guide->bearing, 0, 1e-3);
    r.at({-3, 0, 20}, 0);  // left of the road: the way lies to the right
    EXPECT_GT(r.guide->bearing, 5);
    EXPECT_LT(r.arrowAngle(), -5);  // drawn clockwise on screen
    r.at({0, 0, 20}, 90);           // facing east across the road
    EXPECT_NEAR(r.guide->bearing, -90, 1e-2);
    r.at({0, 0, 20}, 180);  // turned round
    EXPECT_NEAR(std::abs(r.guide->bearing), 180, 1e-2);
}

TEST(CourseGuide, TheDistanceIsTheWayToThePlaceFallingAsTheBikeRidesThere) {
    Road r;
    // Up the road and round the bend: the label falls a metre for every metre ridden.
    for (float z = 0; z <= 100; z += 10) {
        r.at({0, 0, z}, 0);
        EXPECT_EQ(r.guide->distance->text, std::to_string(int(150 - z)) + " m") << z;
    }
    for (float x = 0; x <= 50; x += 10) {
        r.at({x, 0, 100}, 90);
        EXPECT_EQ(r.guide->distance->text, std::to_string(int(50 - x)) + " m") << x;
    }
    // What to do there is shown while it is the place.
    EXPECT_EQ(r.guide->mission->text, "Drop Sam at the market");
    r.stopAt.setActive(false);
    r.world.runFrame();
    EXPECT_EQ(r.guide->mission->text, "");
}

TEST(CourseGuide, APromptAnnouncesTheTurnAndTheStopShowsOnlyOnTheLastStraight) {
    Road r;
    r.at({0, 0, 30}, 0);
    EXPECT_EQ(r.guide->prompt->text, "Right in 70 m");
    EXPECT_EQ(r.guide->turn, 1);
    EXPECT_NEAR(r.guide->remaining, 120, 1e-2);
    EXPECT_FALSE(r.guide->stopSign.activeSelf());
    // Further out than the prompt reaches, nothing is announced yet.
    {
        Road far;
        far.guide->courses[0].points[0] = {0, 0, -200};
        far.at({0, 0, -100}, 0);
        EXPECT_EQ(far.guide->prompt->text, "");
        EXPECT_EQ(far.guide->turn, 0);
    }
    r.at({20, 0, 100}, 90);
    EXPECT_EQ(r.guide->distance->text, "30 m");
    EXPECT_EQ(r.guide->prompt->text, "Stop in the light");
    EXPECT_TRUE(r.guide->stopSign.activeSelf());
    // Once the stop's volume is gone, the way runs on to the end of the road, not a stop.
    r.stopAt.setActive(false);
    r.world.runFrame();
    EXPECT_FALSE(r.guide->stopSign.activeSelf());
    // A course whose level is not shown guides nowhere: the HUD is left as it was.
    r.level.setActive(false);
    r.at({0, 0, 50}, 0);
    EXPECT_EQ(r.guide->distance->text, "30 m");
}

TEST(CourseGuide, FacingAwayFromTheWayThePromptSaysTurnBackNotTheTurnAhead) {
    // The turn right 70 m up the road would be on the bike's left as it faces back down it.
    struct Case {
        float heading;
        const char* prompt;
    };
    for (const Case& c : {Case{0, "Right in 70 m"}, Case{100, "Right in 70 m"},
                          Case{180, "Turn back"}, Case{-120, "Turn back"}}) {
        SCOPED_TRACE(c.heading);
        Road r;
        r.at({0, 0, 30}, c.heading);
        EXPECT_EQ(r.guide->prompt->text, c.prompt);
        EXPECT_EQ(r.guide->turn != 0, std::string(c.prompt) != "Turn back");
        EXPECT_FALSE(r.guide->warning.activeSelf());
    }
}

TEST(CourseGuide, TheHudWarnsOfASharpTurnWhileThereIsRoomToBrakeForIt) {
    // The turn is taken at 14 m/s; the warning shows once braking at 4.5 m/s^2 or harder is
    // needed to be down to that at the turn: at 25 m/s from 47 m out, at 20 m/s from 23 m.
    struct Case {
        float speed, before;  // m/s, metres before the bend
        bool warned;
    };
    for (const Case& c :
         {Case{25, 30, true}, Case{25, 45, true}, Case{25, 50, false}, Case{20, 30, false},
          Case{20, 20, true}, Case{14, 5, false}, Case{30, 40, true}}) {
        SCOPED_TRACE(c.speed);
        Road r;
        auto& body = r.bike.add<RigidBody>();
        body.velocity = {0, 0, c.speed};
        r.at({0, 0, 100 - c.before}, 0);
        EXPECT_EQ(r.guide->warning.activeSelf(), c.warned);
    }
}

TEST(CourseGuide, RoundALapTheWayGoesOnPastTheFinishAndNeverJumpsAcross) {
    Road r;
    r.guide->courses.clear();
    // A narrow loop: its two long sides are only 8 m apart.
    r.guide->courses.push_back(
        {r.level, {{0, 0, 0}, {0, 0, 100}, {8, 0, 100}, {8, 0, 0}}, {}, true, {}});
    r.at({0, 0, 10}, 0);
    EXPECT_NEAR(r.guide->bearing, 0, 1e-2);
    EXPECT_NEAR(r.guide->remaining, 90 + 8 + 100 + 8, 1e-2);
    // Drifting towards the far side keeps the guide on this one.
    r.at({3.9f, 0, 40}, 0);
    EXPECT_LT(r.guide->bearing, 0);
    // On the last side the way runs through the finish into the next lap.
    r.at({8, 0, 20}, 180);
    r.at({8, 0, 5}, 180);
    EXPECT_NEAR(r.guide->remaining, 5 + 8, 1e-2);
    EXPECT_NEAR(std::abs(r.guide->bearing), 0, 60);
}

TEST(CourseGuide, OnAStreetGraphTheWayIsTheShortestFromWhereverTheBikeAndTheGoalAre) {
    Road r;
    r.guide->courses.clear();
    // A ladder of streets 100 m apart: two long streets joined at both ends and the middle.
    //   2 --- 5
    //   1 --- 4
    //   0 --- 3
    r.guide->courses.push_back(
        {r.level,
         {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {100, 0, 0}, {100, 0, 100}, {100, 0, 200}},
         {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}},
         false,
         {{r.stopAt, true, {}}}});
    // One ride after another, so the guide's kept ways are put to the test as the bike
    // changes streets, rides to the other end of one, and the goal moves.
    struct Case {
        Vec3 goal, bike;
        float remaining;
    } cases[] = {
        {{100, 0, 150}, {0, 0, 10}, 90 + 100 + 50},   // up to the middle street, across
        {{100, 0, 150}, {0, 0, 190}, 10 + 100 + 50},  // next street: over the top
        {{100, 0, 150}, {50, 0, 0}, 50 + 100 + 50},   // along the bottom
        {{100, 0, 150}, {100, 0, 120}, 30},           // on the goal's own street
        {{100, 0, 150}, {100, 0, 180}, 30},           // past it, coming back
        {{0, 0, 50}, {100, 0, 120}, 20 + 100 + 50},   // the goal moved across town
        {{0, 0, 50}, {100, 0, 180}, 80 + 100 + 50},   // same street, nearer its other end
        {{0, 0, 150}, {100, 0, 190}, 10 + 100 + 50},  // moved again: over the top
    };
    for (const Case& c : cases) {
        r.stopAt.setPosition(c.goal);
        r.at(c.bike, 0);
        EXPECT_NEAR(r.guide->remaining, c.remaining, 1e-2)
            << "goal " << c.goal.x << "," << c.goal.z << " bike " << c.bike.x << "," << c.bike.z;
    }
}

TEST(CourseGuide, TheStreetKeptFromFrameToFrameIsTheOneALookAtEveryStreetFinds) {
    // A grid of streets 100 m apart, as a town's.
    std::vector<Vec3> crossings;
    std::vector<std::pair<int, int>> streets;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            crossings.push_back({100.0f * float(i), 0, 100.0f * float(j)});
            if (i > 0) streets.emplace_back((i - 1) * 5 + j, i * 5 + j);
            if (j > 0) streets.emplace_back(i * 5 + j - 1, i * 5 + j);
        }
    }
    auto grid = [&](Road& r) {
        r.guide->courses.clear();
        r.stopAt.setPosition({400, 0, 250});
        r.guide->courses.push_back({r.level, crossings, streets, false, {{r.stopAt, true, {}}}});
    };
    Road kept;
    grid(kept);
    // A wandering ride: along streets, through crossings (where streets tie), across blocks,
    // standing still, and a jump across town.
    std::vector<Vec3> ride;
    for (int k = 0; k <= 60; ++k) ride.push_back({100, 0, 5.0f * float(k)});
    for (int k = 0; k < 3; ++k) ride.push_back(ride.back());
    for (int k = 0; k <= 40; ++k) ride.push_back({100 + 7.3f * float(k), 0, 300 - 4.1f * float(k)});
    ride.push_back({12, 0, 388});
    ride.push_back({200, 0, 200});
    ride.push_back({250, 0, 150});
    for (size_t k = 0; k < ride.size(); ++k) {
        kept.at(ride[k], 30);
        Road fresh;
        grid(fresh);
        fresh.at(ride[k], 30);
        ASSERT_EQ(kept.guide->remaining, fresh.guide->remaining) << "point " << k;
        EXPECT_EQ(kept.guide->bearing, fresh.guide->bearing) << "point " << k;
        EXPECT_EQ(kept.guide->toBend, fresh.guide->toBend) << "point " << k;
        EXPECT_EQ(kept.guide->turn, fresh.guide->turn) << "point " << k;
    }
}

}  // namespace
