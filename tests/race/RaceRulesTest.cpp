// Race rules that scripts cannot reach well: stored indexes with no record, rivals that
// really ride through the volumes under the physics simulation, and a scene with no
// controller.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/World.h"
#include "platform/physics/PhysicsSimulation.h"
#include "race/RaceController.h"
#include "race/RaceTriggers.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::GameObject;

/// Five seconds of countdown and a frame more: the race is on.
constexpr double kCountdown = 5.1;

std::vector<GameObject> allRivals(const RaceController& race) {
    return {race.lvl1enemy,  race.lvl2enemy1, race.lvl3enemy1, race.lvl4enemy1, race.lvl4enemy2,
            race.lvl5enemy1, race.lvl5enemy2, race.lvl6enemy1, race.lvl6enemy2, race.lvl6enemy3};
}

int errorLines(TestWorld& game, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : game.trace().lines())
        if (l.rfind("error " + prefix, 0) == 0) ++n;
    return n;
}

}  // namespace

class RaceIndexTest : public ::testing::TestWithParam<int> {};

TEST_P(RaceIndexTest, ALevelIndexWithNoRecordRacesLevelZeroAndSaysSoOnce) {
    const int stored = GetParam();
    TestWorld game;
    game.store().setInt("RaceSelectedlevel", stored);
    game.launch("RaceMode");
    game.seconds(kCountdown);
    RaceController& race = *RaceController::instance;

    EXPECT_TRUE(race.levels[0].LevelObject.activeSelf());
    for (size_t i = 1; i < race.levels.size(); ++i)
        EXPECT_FALSE(race.levels[i].LevelObject.activeSelf()) << i;
    EXPECT_EQ(race.TotalLaps->text, std::to_string(race.levels[0].TotalLaps));
    // The rival table and the rain go by the stored value: no row, no rivals, no rain.
    for (GameObject rival : allRivals(race))
        EXPECT_FALSE(rival.get<engine::SplineFollower>()->enabled) << rival.name();
    EXPECT_FALSE(race.rain.activeSelf());
    EXPECT_TRUE(race.playerUI.activeSelf());

    // The finish line counts level 0's laps: its player wins on the lap that makes them.
    GameObject player = game.world().createObject("Rider");
    player.setTag("Player");
    for (int lap = 1; lap <= race.levels[0].TotalLaps; ++lap) {
        EXPECT_FALSE(race.levelComplete.activeSelf()) << lap;
        game.world().triggerEnter(Race_Trigger::instance->trigger1, player);
        game.world().triggerEnter(Race_Trigger::instance->trigger2, player);
    }
    EXPECT_TRUE(race.levelComplete.activeSelf());
    game.seconds(1);

    const std::string line = "error RaceSelectedlevel " + std::to_string(stored) +
                             " has no race level record; racing level 0";
    EXPECT_EQ(game.tracedCount(line), 1);
    EXPECT_EQ(errorLines(game, ""), 1);
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, RaceIndexTest, ::testing::Values(6, 42, -1, INT_MAX, INT_MIN));

TEST(RaceBikeTest, TheStoredBikeIsShownAndOneWithNoModelShowsBikeZero) {
    struct Case {
        int stored;
        int shown;
        bool error;
    };
    for (Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 2, false}, Case{3, 0, true},
                   Case{-1, 0, true}, Case{INT_MAX, 0, true}}) {
        SCOPED_TRACE("SelectedVehicle " + std::to_string(c.stored));
        TestWorld game;
        game.store().setInt("SelectedVehicle", c.stored);
        game.launch("RaceMode");
        game.frames(3);
        RaceController& race = *RaceController::instance;
        for (size_t i = 0; i < race.Bikes.size(); ++i)
            EXPECT_EQ(race.Bikes[i].activeSelf(), int(i) == c.shown) << i;
        std::string line =
            "error SelectedVehicle " + std::to_string(c.stored) + " has no bike; showing bike 0";
        EXPECT_EQ(game.tracedCount(line), c.error ? 1 : 0);
        EXPECT_EQ(errorLines(game, ""), c.error ? 1 : 0);
    }
}

/// The race scene with the rigid-body simulation behind it, at one physics step a frame.
class RaceWithPhysics : public ::testing::Test {
protected:
    void SetUp() override {
        game.world().setFps(50);
        physics.attach(game.world());
    }
    TestWorld game;
    engine::PhysicsSimulation physics;
};

TEST_F(RaceWithPhysics, ARivalRidingItsPathIsCountedOncePerRoundUntilThePlayerLoses) {
    game.launch("RaceMode");  // level 0: two laps, one rival
    RaceController& race = *RaceController::instance;
    auto follower = race.lvl1enemy.get<engine::SplineFollower>();
    // Quick enough to keep the test short, still well inside one volume per physics step.
    follower->speed = 80;
    const float lap = follower->length();
    game.seconds(kCountdown);
    ASSERT_TRUE(follower->enabled);

    // Its first pass over the line comes before it armed the rivals' finish at the
    // checkpoint; from then on each pass counts once.
    double ridden = 0;
    while (!race.levelFailed.activeSelf() && ridden < 10 * lap) {
        game.frames(1);
        ridden += 80.0 / 50;
        ASSERT_LE(race.enemyLap, 3);
    }
    EXPECT_EQ(race.enemyLap, 3);
    EXPECT_EQ(game.tracedCount("log test"), 4);
    EXPECT_TRUE(race.levelFailed.activeSelf());
    EXPECT_FALSE(Race_Trigger::instance->trigger3.activeSelf());
    EXPECT_FALSE(race.hightsound.activeSelf());
    EXPECT_EQ(race.Lap, 0);
    // The fourth counted pass ends its fourth lap: the first pass, from the grid, was not
    // counted. (It set off a few frames before the count of metres began.)
    EXPECT_GT(ridden, 3.9 * lap);
    EXPECT_LT(ridden, 4.1 * lap);
}

TEST_F(RaceWithPhysics, ThePlayerWaitingOnTheGridTouchesNoVolume) {
    game.store().setInt("RaceSelectedlevel", 5);
    game.launch("RaceMode");
    game.seconds(kCountdown + 1);
    RaceController& race = *RaceController::instance;
    GameObject bike = race.Bikes[0].parent();
    EXPECT_NEAR(bike.position().z, -10, 0.05);
    EXPECT_EQ(race.Lap, 0);
    EXPECT_TRUE(Race_Trigger::instance->trigger1.activeSelf());
    EXPECT_FALSE(Race_Trigger::instance->trigger2.activeSelf());
    // Three rivals are off; the first pass over the line is not counted.
    EXPECT_EQ(race.enemyLap, -1);
    EXPECT_EQ(game.tracedCount("log test"), 0);
}

TEST(RaceTriggersWithoutController, ATrackWithNoControllerIsASetUpFaultNotACrash) {
    TestWorld game;
    game.world().scenes().add("Track", 50, [](engine::World& w) {
        GameObject holder = w.createObject("RaceTriggers");
        auto& t = holder.add<Race_Trigger>();
        t.trigger1 = w.createObject("Checkpoint", holder);
        t.trigger1.add<racetrigger1>();
        t.trigger2 = w.createObject("Finish", holder);
        t.trigger2.add<LevelComplete>();
        t.trigger3 = w.createObject("RivalFinish", holder);
        t.trigger3.add<Enemylap>();
    });
    game.launch("Track");
    game.frames(1);
    GameObject player = game.world().createObject("Rider");
    player.setTag("Player");
    GameObject rival = game.world().createObject("Rival");
    rival.setTag("Enemy");
    Race_Trigger& t = *Race_Trigger::instance;
    game.world().triggerEnter(t.trigger2, player);
    game.world().triggerEnter(t.trigger3, rival);
    bool faulted = false;
    for (const std::string& l : game.trace().lines())
        if (l.rfind("fault RaceController.instance", 0) == 0) faulted = true;
    EXPECT_TRUE(faulted);
    // The finish still hands over to the checkpoint.
    EXPECT_FALSE(t.trigger2.activeSelf());
    EXPECT_TRUE(t.trigger1.activeSelf());
}
