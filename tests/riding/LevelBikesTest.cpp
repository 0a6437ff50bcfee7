// The rideable bike of each level scene as built: one riding model on the controller's bike,
// riding the selected bike's record and, in stunt, the swap vehicles' own wheels.
#include <gtest/gtest.h>

#include <string>

#include "career/Gamecontroller.h"
#include "progress/Gamemanager.h"
#include "race/RaceController.h"
#include "riding/Motorbike.h"
#include "scenes/BikeTable.h"
#include "stunt/StuntController.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::GameObject;

// The test parameter: the scene to launch, which also names the test instance.
struct Level {
    std::string scene;
};

/// The bike body and its selectable models, as each mode's controller holds them.
struct Held {
    GameObject bike;
    std::vector<GameObject> models;
};
// Reads the controller's static instance, so the scene must be launched first. A name other than
// the two tested for falls through to the race controller.
Held heldBy(const std::string& scene) {
    if (scene == "GamePlay") {
        Gamecontroller& gc = *Gamecontroller::instance;
        return {gc.playerBike, gc.Bikes};
    }
    if (scene == "StuntMode") {
        StuntController& sc = *StuntController::instance;
        return {sc.playerBike, sc.Bikes};
    }
    // The race branch takes the bike body from the parent of the first model. With no models it
    // returns an empty GameObject, which the caller's exists() check turns into a test failure
    // instead of an index past the end.
    RaceController& rc = *RaceController::instance;
    return {rc.Bikes.empty() ? GameObject() : rc.Bikes[0].parent(), rc.Bikes};
}

class LevelBikes : public ::testing::TestWithParam<Level> {};

TEST_P(LevelBikes, TheControllersBikeAloneRidesAndEachModelRidesByItsSelectionRecord) {
    TestWorld game;
    game.launch(GetParam().scene);
    Held held = heldBy(GetParam().scene);
    ASSERT_TRUE(held.bike.exists());
    std::vector<Motorbike*> rides = game.world().componentsOfType<Motorbike>();
    // A second Motorbike anywhere in the scene fails here, and so does none at all, before
    // rides[0] is read.
    ASSERT_EQ(rides.size(), 1u);
    Motorbike& ride = *rides[0];
    EXPECT_EQ(ride.gameObject(), held.bike);
    EXPECT_TRUE(ride.rider.exists());
    ASSERT_EQ(held.models.size(), bikes::kBikes.size());
    // At least, not exactly: the stunt scene appends its swap vehicles after the selectable bikes.
    ASSERT_GE(ride.vehicles.size(), bikes::kBikes.size());
    // The index is shared by three lists, so reordering the models, the vehicles or the bike table
    // alone breaks the match between a shown model and its record.
    for (size_t i = 0; i < bikes::kBikes.size(); ++i) {
        const Vehicle& v = ride.vehicles[i];
        EXPECT_EQ(v.model, held.models[i]);
        EXPECT_FLOAT_EQ(v.speed, bikes::kBikes[i].speed);
        EXPECT_FLOAT_EQ(v.handling, bikes::kBikes[i].handling);
        EXPECT_FLOAT_EQ(v.grip, bikes::kBikes[i].grip);
        EXPECT_FLOAT_EQ(v.brake, bikes::kBikes[i].brake);
        EXPECT_EQ(v.wheels.size(), 2u);
    }
}

TEST_P(LevelBikes, TheLevelRidesTheSelectedBike) {
    for (int selected : {0, 2}) {
        TestWorld game;
        // The selection is stored before the launch, so the level finds it while starting up. Each
        // selection gets a fresh TestWorld, so nothing carries over from the one before.
        game.store().setInt("SelectedVehicle", selected);
        game.launch(GetParam().scene);
        game.frames(2);
        Motorbike& ride = *game.world().componentsOfType<Motorbike>()[0];
        const bikes::BikeDef& def = bikes::kBikes[size_t(selected)];
        // Only the four gauges are copied from the table; Handling::of turns them into the figures
        // the running bike should have, so the test follows the table when its numbers change.
        Vehicle expected;
        expected.speed = def.speed;
        expected.handling = def.handling;
        expected.grip = def.grip;
        expected.brake = def.brake;
        EXPECT_FLOAT_EQ(ride.topSpeed, Handling::of(expected).topSpeed) << selected;
        EXPECT_FLOAT_EQ(ride.braking, Handling::of(expected).braking) << selected;
    }
}

// The last argument names each instance after its scene, so a failure reads as .../StuntMode and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Scenes, LevelBikes,
                         ::testing::Values(Level{"GamePlay"}, Level{"StuntMode"},
                                           Level{"RaceMode"}),
                         [](const auto& info) { return info.param.scene; });

TEST(StuntVehicles, ASwappedInVehicleRidesOnItsOwnWheels) {
    TestWorld game;
    game.launch("StuntMode");
    game.frames(2);
    StuntController& sc = *StuntController::instance;
    Motorbike& ride = *game.world().componentsOfType<Motorbike>()[0];
    // Three selectable bikes and three swap vehicles.
    ASSERT_EQ(ride.vehicles.size(), 6u);
    EXPECT_EQ(ride.ridden().model, sc.Bikes[0]);
    struct Swap {
        GameObject model;
        size_t wheels;
        bool leans;
    };
    // No frame runs between showing a model and the checks, so ridden() has to follow the active
    // state at once. Each model is hidden again before the next is shown, so the swaps are tested
    // one at a time.
    for (const Swap& s :
         {Swap{sc.bike1, 4, false}, Swap{sc.bike2, 4, false}, Swap{sc.bike3, 2, true}}) {
        s.model.setActive(true);
        EXPECT_EQ(ride.ridden().model, s.model);
        EXPECT_EQ(ride.ridden().wheels.size(), s.wheels);
        EXPECT_EQ(ride.ridden().lean > 0, s.leans);
        s.model.setActive(false);
    }
    // The truck's wheels are the big ones.
    sc.bike2.setActive(true);
    // The selected bike's front entry in the list serves as the yardstick; the truck's must exceed
    // it by more than 0.1.
    EXPECT_GT(ride.ridden().wheels[0].radius, ride.vehicles[0].wheels[0].radius + 0.1f);
}

}  // namespace
