// The content of "RaceMode": wiring, the six tracks, the rivals on them, the lap volumes and
// what is shown at the start.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/World.h"
#include "race/RaceController.h"
#include "race/RaceTriggers.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UnwiredFields.h"

namespace {

using engine::GameObject;
using engine::Vec3;

/// True when p lies on the footprint of `o` seen from above: the box it draws (its Visual),
/// or for a volume, which is not drawn, its collider.
bool onFootprint(GameObject o, Vec3 p, float margin = 0) {
    Vec3 size;
    // A drawn box wins over the collider when an object has both; with neither, no point counts as
    // inside.
    if (auto visual = o.get<engine::Visual>())
        size = visual->size;
    else if (auto collider = o.get<engine::Collider>())
        size = collider->size;
    else
        return false;
    // The conjugate undoes the object's rotation, so a turned road can be tested as a straight box
    // around its own centre. Height is ignored. With size.x 8 and margin 1, a local x of 5 still
    // counts and 5.1 does not.
    Vec3 local = o.rotation().conjugate().rotate(p - o.position());
    return std::abs(local.x) <= size.x / 2 + margin && std::abs(local.z) <= size.z / 2 + margin;
}

std::vector<GameObject> roadsOf(GameObject level) {
    std::vector<GameObject> roads;
    // Looks only at direct children of "Track" whose name begins with "Road"; rfind from position
    // 0 is a prefix test.
    for (GameObject c : level.find("Track").children())
        if (c.name().rfind("Road", 0) == 0) roads.push_back(c);
    return roads;
}

bool onRoad(const std::vector<GameObject>& roads, Vec3 p) {
    for (GameObject r : roads)
        if (onFootprint(r, p)) return true;
    return false;
}

/// Points every metre along a closed path, the closing side included.
std::vector<Vec3> samples(const std::vector<Vec3>& path) {
    std::vector<Vec3> out;
    for (size_t i = 0; i < path.size(); ++i) {
        Vec3 a = path[i], b = path[(i + 1) % path.size()];
        // The length is cut to whole steps, so a side of 10.7 gets 10 steps of 1.07. The minimum
        // of 1 keeps a side shorter than a metre from dividing by zero. Its end point is left out
        // because the next side begins there, and the modulo above joins the last corner to the
        // first.
        int steps = std::max(1, int((b - a).length()));
        for (int s = 0; s < steps; ++s) out.push_back(a + (b - a) * (float(s) / float(steps)));
    }
    return out;
}

// Tests the sampled points, not the lines between them. Samples lie less than two metres apart, so
// a much thinner volume could be stepped over.
bool crosses(const std::vector<Vec3>& points, GameObject volume) {
    for (Vec3 p : points)
        if (onFootprint(volume, p)) return true;
    return false;
}

class RaceModeScene : public ::testing::Test {
protected:
    // The launch must come first, since both instances are taken from the scene it builds. The
    // fatal checks stop a test body from running with a null pointer.
    void SetUp() override {
        game.launch("RaceMode");
        race = RaceController::instance.get();
        triggers = Race_Trigger::instance.get();
        ASSERT_NE(race, nullptr);
        ASSERT_NE(triggers, nullptr);
    }
    // Row i holds the rivals of race->levels[i], so the order of rows must follow the order of the
    // level records.
    std::vector<std::vector<GameObject>> rivalTable() const {
        return {{race->lvl1enemy},
                {race->lvl2enemy1},
                {race->lvl3enemy1},
                {race->lvl4enemy1, race->lvl4enemy2},
                {race->lvl5enemy1, race->lvl5enemy2},
                {race->lvl6enemy1, race->lvl6enemy2, race->lvl6enemy3}};
    }

    TestWorld game;
    // Plain pointers into the world owned by game; they do not keep the objects alive.
    RaceController* race = nullptr;
    Race_Trigger* triggers = nullptr;
};

TEST_F(RaceModeScene, EveryReferenceIsWired) {
    for (engine::Behaviour* b :
         {static_cast<engine::Behaviour*>(race), static_cast<engine::Behaviour*>(triggers)}) {
        std::vector<std::string> missing = unwiredFields(*b);
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(missing.empty()) << b->typeName() << ": " << missing.front();
    }
    EXPECT_EQ(race->Bikes.size(), 3u);
    EXPECT_TRUE(race->timecount.gameObject().get<engine::AudioSource>().exists());
    EXPECT_TRUE(triggers->trigger1.get<racetrigger1>().exists());
    EXPECT_TRUE(triggers->trigger2.get<LevelComplete>().exists());
    EXPECT_TRUE(triggers->trigger3.get<Enemylap>().exists());
    for (GameObject v : {triggers->trigger1, triggers->trigger2, triggers->trigger3}) {
        auto collider = v.get<engine::Collider>();
        // Fatal, because the next line dereferences the collider.
        ASSERT_TRUE(collider.exists()) << v.name();
        EXPECT_TRUE(collider->isTrigger) << v.name();
    }
}

TEST_F(RaceModeScene, SixLevelsOfTwoOrThreeLapsWaitingToBeChosen) {
    ASSERT_EQ(race->levels.size(), 6u);
    // Serials identify objects, so two records pointing at the same level object would leave fewer
    // than six entries.
    std::set<engine::Serial> distinct;
    for (const Level_Attr& level : race->levels) {
        EXPECT_FALSE(level.LevelObject.activeSelf()) << level.LevelObject.name();
        EXPECT_TRUE(level.TotalLaps == 2 || level.TotalLaps == 3) << level.LevelObject.name();
        EXPECT_GE(roadsOf(level.LevelObject).size(), 4u) << level.LevelObject.name();
        distinct.insert(level.LevelObject.serial());
    }
    EXPECT_EQ(distinct.size(), 6u);
}

TEST_F(RaceModeScene, RivalsOfEachLevelRideClosedLapsOnTheirTrackThroughAllThreeVolumes) {
    auto table = rivalTable();
    for (size_t level = 0; level < table.size(); ++level) {
        GameObject content = race->levels[level].LevelObject;
        std::vector<GameObject> roads = roadsOf(content);
        for (GameObject rival : table[level]) {
            SCOPED_TRACE(content.name() + "/" + rival.name());
            ASSERT_TRUE(rival.exists());
            EXPECT_EQ(rival.parent(), content);
            EXPECT_EQ(rival.tag(), "Enemy");
            EXPECT_TRUE(rival.get<engine::Collider>().exists());
            auto audio = rival.get<engine::AudioSource>();
            ASSERT_TRUE(audio.exists());
            // Sound and follower are both present but switched off: a rival must stay silent and
            // still until the race starts it.
            EXPECT_FALSE(audio->enabled);
            auto follower = rival.get<engine::SplineFollower>();
            ASSERT_TRUE(follower.exists());
            EXPECT_FALSE(follower->enabled);
            EXPECT_TRUE(follower->loop);
            EXPECT_GE(follower->speed, 10);
            EXPECT_LE(follower->speed, 40);
            // Fatal, since front() below needs a path that is not empty.
            ASSERT_GE(follower->path.size(), 4u);
            Vec3 start = follower->path.front();
            // The rival must already stand on its first path point, or it would jump there when
            // the follower is switched on.
            EXPECT_NEAR((rival.position() - start).length(), 0, 1e-3);

            std::vector<Vec3> lap = samples(follower->path);
            int offRoad = 0;
            // Counts misses over the whole lap, so a failure tells how much of it leaves the road
            // and not just that it does.
            for (Vec3 p : lap) offRoad += onRoad(roads, p) ? 0 : 1;
            EXPECT_EQ(offRoad, 0) << "metres of the lap off the road";
            EXPECT_GT(follower->length(), 500);
            EXPECT_TRUE(crosses(lap, triggers->trigger1));
            EXPECT_TRUE(crosses(lap, triggers->trigger2));
            EXPECT_TRUE(crosses(lap, triggers->trigger3));
            // It starts on the grid, not already over the finish line.
            EXPECT_FALSE(onFootprint(triggers->trigger3, start));
        }
    }
    // Every rival field belongs to exactly one level.
    std::set<engine::Serial> all;
    // The rows hold 1 + 1 + 1 + 2 + 2 + 3 = 10 rivals. A rival wired into two fields would
    // collapse in the set and give 9.
    for (auto& row : table)
        for (GameObject r : row) all.insert(r.serial());
    EXPECT_EQ(all.size(), 10u);
}

TEST_F(RaceModeScene, ThePlayerStartsOnTheGridOfEveryTrackBehindTheLine) {
    // The bike models hang under one shared parent, which carries the body, the collider and the
    // "Player" tag.
    GameObject bike = race->Bikes[0].parent();
    EXPECT_EQ(bike.tag(), "Player");
    auto body = bike.get<engine::RigidBody>();
    ASSERT_TRUE(body.exists());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(bike.get<engine::Collider>().exists());
    // No level is chosen yet and the bike has a single start position, so that one spot has to be
    // road on all the tracks.
    for (const Level_Attr& level : race->levels)
        EXPECT_TRUE(onRoad(roadsOf(level.LevelObject), bike.position()))
            << level.LevelObject.name();
    // The margin of 1 widens each volume on every side, so the bike must stand clear of it and not
    // merely outside. Only geometry is compared, so volumes that are still inactive are checked
    // too.
    for (GameObject v : {triggers->trigger1, triggers->trigger2, triggers->trigger3})
        EXPECT_FALSE(onFootprint(v, bike.position(), 1)) << v.name();
}

// Runs no frames after the launch, so it sees the scene as built. activeSelf reads an object's own
// switch, while activeInHierarchy also needs its parents to be on.
TEST_F(RaceModeScene, WhatIsShownBeforeTheFirstFrame) {
    EXPECT_TRUE(race->timecount->enabled);
    EXPECT_TRUE(race->timecount.gameObject().activeInHierarchy());
    EXPECT_FALSE(race->timecount.gameObject().get<engine::AudioSource>()->enabled);
    for (GameObject o : {race->playerUI, race->levelComplete, race->levelFailed, race->rain})
        EXPECT_FALSE(o.activeSelf()) << o.name();
    for (GameObject b : race->Bikes) EXPECT_FALSE(b.activeSelf()) << b.name();
    EXPECT_TRUE(race->Laps.gameObject().activeInHierarchy());
    EXPECT_TRUE(race->TotalLaps.gameObject().activeInHierarchy());
    EXPECT_TRUE(triggers->trigger1.activeInHierarchy());
    // Only the first volume is on at the start; the other two are present but switched off.
    EXPECT_FALSE(triggers->trigger2.activeSelf());
    EXPECT_FALSE(triggers->trigger3.activeSelf());
    EXPECT_TRUE(race->rain.get<engine::AudioSource>().exists());
    for (GameObject s : {race->hightsound, race->lowsound, race->idlesound})
        EXPECT_TRUE(s.get<engine::AudioSource>().exists()) << s.name();
}

TEST_F(RaceModeScene, ButtonsReachEveryOperationOfTheController) {
    std::set<std::string> ops;
    std::set<std::string> nextPanels;
    for (engine::Button* b : game.world().componentsOfType<engine::Button>()) {
        for (const engine::Binding& binding : b->onClick) {
            // Buttons may also call other objects; only bindings aimed at the controller's serial
            // count.
            if (binding.target != race->serial()) continue;
            ops.insert(binding.op);
            if (binding.op == "next") nextPanels.insert(b->gameObject().parent().name());
        }
    }
    // Compares whole sets, so an unexpected operation fails as surely as a missing one, while
    // several buttons may share an operation.
    EXPECT_EQ(ops, (std::set<std::string>{"Home", "next", "restart", "timeresume", "timestop"}));
    // "next" may be offered only on the win panel. That panel is still hidden here, so the search
    // has to return buttons on inactive objects as well.
    EXPECT_EQ(nextPanels, (std::set<std::string>{race->levelComplete.name()}));
}

}  // namespace
