#include "guide/RacePosition.h"

#include <gtest/gtest.h>

#include "platform/World.h"

namespace {

using namespace engine;

/// A square lap of 400 m (100 m a side) with one rival on it and the place read-out.
struct Lap {
    World world;
    GameObject bike, rival;
    RacePosition* place = nullptr;
    SplineFollower* follower = nullptr;
    Lap() {
        world.scenes().add("Race", 0, [](World&) {});
        world.launch({}, "Race");
        bike = world.createObject("Bike");
        rival = world.createObject("Rival");
        follower = &rival.add<SplineFollower>();
        follower->path = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
        follower->loop = true;
        place = &world.createObject("RacePosition").add<RacePosition>();
        place->bike = bike;
        place->rivals = {rival};
        place->label = world.createObject("Position").add<TextLabel>();
    }
    /// The bike and the rival this far round the lap (metres, laps included), then a frame.
    void at(float bikeRun, float rivalRun) {
        bike.setPosition(pointAt(bikeRun));
        follower->distance = std::fmod(rivalRun, 400.0f);
        rival.setPosition(pointAt(rivalRun));
        world.runFrame();
    }
    Vec3 pointAt(float run) const { return follower->pointAt(std::fmod(run, 400.0f)); }
    const std::string& shown() const { return place->label->text; }
};

TEST(RacePosition, ThePlaceIsRightAtEveryMomentOfOvertakingAndBeingOvertaken) {
    Lap lap;
    // On the grid just behind the line, the rival on it: second.
    lap.at(390, 0);
    EXPECT_EQ(lap.shown(), "2nd");
    // Both under way, the rival ahead; then the bike draws level and goes by.
    struct Step {
        float bike, rival;
        const char* shown;
    } steps[] = {
        {410, 20, "2nd"},                     // over the line, still behind
        {450, 60, "2nd"},  {470, 70, "1st"},  // passed, on the first side
        {530, 120, "1st"},                    // round the first corner
        {560, 165, "2nd"},                    // passed back on the second side
        {620, 200, "1st"},                    // and again
        {790, 380, "1st"},                    // near the end of the lap
        {810, 420, "2nd"},                    // the rival crosses the line first: it leads lap two
        {830, 425, "1st"},
    };
    for (const Step& s : steps) {
        lap.at(s.bike, s.rival);
        EXPECT_EQ(lap.shown(), s.shown) << "bike at " << s.bike << ", rival at " << s.rival;
    }
}

TEST(RacePosition, ARivalALapDownIsBehindWhereverItIsOnTheTrack) {
    Lap lap;
    lap.at(390, 0);
    // The bike laps the rival, riding round in steps that never jump half a lap.
    for (float run = 390; run <= 850; run += 20) lap.at(run, 20 + (run - 390) * 0.1f);
    // The rival now stands just ahead of the bike on the track, but a lap down.
    lap.at(860, 66);
    EXPECT_EQ(lap.shown(), "1st");
    EXPECT_EQ(lap.place->place, 1);
}

}  // namespace
