// The career content of "GamePlay": every controller field wired, and every mission volume
// inside its own level's content, on a street of the town, in its starting state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "career/DropTriggers.h"
#include "career/FirstLevelTriggers.h"
#include "career/Gamecontroller.h"
#include "career/Lvl1Trigger.h"
#include "career/Nudges.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UnwiredFields.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// `gc` and `streets` describe the latest launch only, so a test that calls `relaunchAt` must fetch
// its scene objects again afterwards.
class GamePlaySceneTest : public ::testing::Test {
protected:
    GamePlaySceneTest() { relaunchAt(0); }

    /// A new launch of the scene with `level` as the selected career level.
    void relaunchAt(int level) {
        // The level is stored before the launch, so whatever reads it while the scene starts finds
        // the new value. One frame then passes before `gc` and the streets are read.
        game.world().resetForRelaunch();
        game.store().setInt("Selectedlevel", level);
        game.launch("GamePlay");
        game.frames(1);
        gc = Gamecontroller::instance.get();
        streets.clear();
        for (GameObject o : game.world().allObjects()) {
            // `rfind` from position 0 is a prefix test: "Street 3" counts, "Main Street" does not.
            if (o.name().rfind("Street", 0) == 0) streets.push_back(o);
        }
    }

    /// The level index whose content holds `o`, or -1.
    int levelOf(GameObject o) const {
        // The walk starts at the object itself, so a level's root belongs to its own level, and
        // content may be nested to any depth below it.
        for (GameObject p = o; p.exists(); p = p.parent()) {
            for (size_t i = 0; i < gc->levels.size(); ++i)
                if (gc->levels[i].LevelObject == p) return int(i);
        }
        return -1;
    }

    /// True when the point lies on the road surface of some street, seen from above.
    bool onStreet(Vec3 p) const {
        for (GameObject s : streets) {
            // Each object whose name begins with "Street" must carry a `Visual`, as it is read
            // unchecked. The size is taken as full extents along the world axes, ignoring
            // rotation: a street 10 wide at x = 20 covers 15 to 25, both ends included.
            Vec3 size = s.get<engine::Visual>()->size;
            Vec3 d = p - s.position();
            if (std::abs(d.x) <= size.x / 2 && std::abs(d.z) <= size.z / 2) return true;
        }
        return false;
    }

    template <class T>
    std::vector<GameObject> carriersOf() {
        std::vector<GameObject> out;
        // There is one entry for each component, in the order the world returns them. The barrel
        // test relies on that order.
        for (T* t : game.world().template componentsOfType<T>()) out.push_back(t->gameObject());
        return out;
    }

    /// A trigger volume on a street of its level, reachable by a bike that rides there.
    void expectReachable(GameObject volume, int level, const std::string& what) {
        SCOPED_TRACE(what + " " + volume.name());
        EXPECT_EQ(levelOf(volume), level);
        EXPECT_TRUE(onStreet(volume.position()));
        auto collider = volume.get<engine::Collider>();
        // A failed ASSERT leaves only this helper; the calling test carries on with its next
        // volume.
        ASSERT_TRUE(collider);
        EXPECT_TRUE(collider->isTrigger);
        // Tall and wide enough that a bike's body passes through it.
        EXPECT_GE(collider->size.x, 6);
        EXPECT_GE(collider->size.z, 6);
        // The volume is taken as centred on its object. It must start no higher than 0.5 and reach
        // at least 1.5, so a centre at y = 1 with a height of 1 only just passes.
        EXPECT_LE(volume.position().y - collider->size.y / 2, 0.5f);
        EXPECT_GE(volume.position().y + collider->size.y / 2, 1.5f);
    }

    TestWorld game;
    Gamecontroller* gc = nullptr;
    std::vector<GameObject> streets;
};

TEST_F(GamePlaySceneTest, EveryControllerFieldIsWired) {
    // This one is fatal because every later check reads through `gc`.
    ASSERT_NE(gc, nullptr);
    // Comparing with an empty list, rather than testing a flag, makes a failure print the entries
    // that were found.
    EXPECT_EQ(unwiredFields(*gc), std::vector<std::string>{});
    EXPECT_EQ(gc->levels.size(), 6u);
    EXPECT_FALSE(streets.empty());
}

TEST_F(GamePlaySceneTest, EveryLevelStartsOnAStreet) {
    for (size_t i = 0; i < gc->levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(onStreet(gc->levels[i].spawnpoints.position()));
        EXPECT_EQ(levelOf(gc->levels[i].spawnpoints), int(i));
    }
}

TEST_F(GamePlaySceneTest, TheOnePickUpZoneWaitsAtTheSelectedLevelsClient) {
    // The clients are held as member pointers, not objects, because the loop relaunches the scene:
    // each is looked up in the `gc` of its own launch.
    const std::vector<std::pair<int, GameObject Gamecontroller::*>> clients{
        {0, &Gamecontroller::lvl1player},  {1, &Gamecontroller::lvl2player1},
        {2, &Gamecontroller::lvl3player1}, {3, &Gamecontroller::lvl4player1},
        {5, &Gamecontroller::lvl6player1},
    };
    for (auto [level, client] : clients) {
        SCOPED_TRACE(level);
        relaunchAt(level);
        std::vector<GameObject> zones = carriersOf<Lvl1Trigger>();
        ASSERT_EQ(zones.size(), 1u);
        GameObject zone = zones[0];
        EXPECT_TRUE(zone.activeInHierarchy());
        EXPECT_TRUE(onStreet(zone.position()));
        // This is the straight distance in all three axes, and the limit is strict: an offset of
        // (9, 0, 12) is 15 long and fails.
        EXPECT_LT((zone.position() - ((*gc).*client).position()).length(), 15);
        auto collider = zone.get<engine::Collider>();
        ASSERT_TRUE(collider);
        EXPECT_TRUE(collider->isTrigger);
        EXPECT_GE(collider->size.x, 6);
        EXPECT_LE(zone.position().y - collider->size.y / 2, 0.5f);
        EXPECT_GE(zone.position().y + collider->size.y / 2, 1.5f);
    }
    // Level index 4 has no passenger: the zone waits off every route.
    relaunchAt(4);
    std::vector<GameObject> zones = carriersOf<Lvl1Trigger>();
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_FALSE(onStreet(zones[0].position()));
}

TEST_F(GamePlaySceneTest, ZonesShareTheBarAndEveryZoneThatSeesItFullGoes) {
    // The second zone has no collider, so its removal cannot come from something riding into it.
    GameObject second = game.world().createObject("SecondZone");
    second.add<Lvl1Trigger>();
    ASSERT_EQ(carriersOf<Lvl1Trigger>().size(), 2u);
    // The value changes without telling any listener, so the zones have to notice it by reading
    // the bar during the next frame. If one zone emptied the bar as it went, the other could miss
    // it and stay.
    gc->Slider->setValueWithoutNotify(200);
    game.frames(1);
    EXPECT_TRUE(carriersOf<Lvl1Trigger>().empty());
    // Removing themselves is all they do at the per-frame check.
    EXPECT_FALSE(gc->Slider1.activeSelf());
    EXPECT_FALSE(gc->img.activeSelf());
}

TEST_F(GamePlaySceneTest, DropOffStagesLieInTheirLevelAndStartInactive) {
    struct Stage {
        GameObject object;
        int level;
    };
    const Stage stages[] = {
        {gc->trigger1, 0},     {gc->trigger2, 0},     {gc->trigger3, 0},     {gc->lvl2trigger2, 1},
        {gc->lvl3trigger2, 2}, {gc->lvl4trigger1, 3}, {gc->lvl6trigger1, 5},
    };
    for (const Stage& s : stages) {
        expectReachable(s.object, s.level, "stage");
        // The stage's own switch is checked, because an inactive parent would make
        // `activeInHierarchy` false whatever the stage's state.
        EXPECT_FALSE(s.object.activeSelf());
    }
    EXPECT_TRUE(gc->trigger1.get<lvl1trigger2>());
    EXPECT_TRUE(gc->trigger2.get<lvl1trigger3>());
    EXPECT_TRUE(gc->trigger3.get<lvltrigger4>());
    for (GameObject drop : {gc->lvl2trigger2, gc->lvl3trigger2, gc->lvl4trigger1, gc->lvl6trigger1})
        EXPECT_TRUE(drop.get<Droptriggerlvl1>());
    // With the four checks above, this rules out a drop-off that no controller field refers to.
    // The count includes inactive objects, since these four are switched off.
    EXPECT_EQ(carriersOf<Droptriggerlvl1>().size(), 4u);
}

TEST_F(GamePlaySceneTest, LevelFourEndsAtItsCompletionVolume) {
    std::vector<GameObject> finish = carriersOf<lvlcompletetrigger>();
    ASSERT_EQ(finish.size(), 1u);
    expectReachable(finish[0], 4, "completion");
    // Unlike the drop-off stages, this volume is switched on from the start.
    EXPECT_TRUE(finish[0].activeSelf());
}

TEST_F(GamePlaySceneTest, NudgesOnEveryRouteAndOneMarker) {
    std::vector<int> levels;
    for (GameObject barrel : carriersOf<hitobjects>()) {
        SCOPED_TRACE(barrel.name());
        EXPECT_TRUE(onStreet(barrel.position()));
        auto collider = barrel.get<engine::Collider>();
        ASSERT_TRUE(collider);
        // The barrel must be solid: `hitobjects` acts on a collision, not on entering a trigger.
        EXPECT_FALSE(collider->isTrigger);
        levels.push_back(levelOf(barrel));
    }
    // The comparison is exact and ordered: a second barrel in a level, a level without one, or a
    // barrel outside all levels (-1) fails it.
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    std::vector<GameObject> markers = carriersOf<lvl2trigger1>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(levelOf(markers[0]), 1);
    EXPECT_TRUE(onStreet(markers[0].position()));
}

}  // namespace
