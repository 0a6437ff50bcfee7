// The phone's habits the player keeps in the settings: what reaches the engine, from which
// key, in whichever scene the game starts.
#include "frontend/DeviceSettings.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace {

TEST(DeviceSettings, TheStoredChoicesReachTheEngineWhicheverSceneTheGameStartsIn) {
    struct Case {
        int tilt, vibration;  // -1: never stored
        const char* scene;
        bool tiltOn, vibrationOn;
    };
    const Case cases[] = {{-1, -1, "Splash", false, true},  {-1, -1, "GamePlay", false, true},
                          {1, 0, "GamePlay", true, false},  {0, 1, "RaceMode", false, true},
                          {1, -1, "StuntMode", true, true}, {-1, 0, "MainMenu", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.tilt) + " " +
                     std::to_string(c.vibration));
        TestWorld game;
        if (c.tilt >= 0) game.store().setInt(DeviceSettings::kTiltKey, c.tilt);
        if (c.vibration >= 0) game.store().setInt(DeviceSettings::kVibrationKey, c.vibration);
        // The engine starts the other way round, so that every flag has to be set.
        game.world().setTiltSteering(!c.tiltOn);
        game.world().setVibrationOn(!c.vibrationOn);
        game.launch(c.scene);
        game.frames(1);
        EXPECT_EQ(game.world().tiltSteering(), c.tiltOn);
        EXPECT_EQ(game.world().vibrationOn(), c.vibrationOn);
        // Reading a choice writes nothing.
        EXPECT_EQ(game.store().hasKey(DeviceSettings::kTiltKey), c.tilt >= 0);
        EXPECT_EQ(game.store().hasKey(DeviceSettings::kVibrationKey), c.vibration >= 0);
    }
}

TEST(DeviceSettings, TheTogglesFlipTheEngineAtOnceAndVibrationOffSilencesEveryBuzz) {
    TestWorld game;
    game.launch("MainMenu");
    game.frames(1);
    DeviceSettings* panel = nullptr;
    for (DeviceSettings* d : game.world().componentsOfType<DeviceSettings>())
        if (d->tiltText.exists()) panel = d;
    ASSERT_NE(panel, nullptr);

    panel->ToggleTilt();
    EXPECT_TRUE(game.world().tiltSteering());
    EXPECT_EQ(game.store().getInt(DeviceSettings::kTiltKey, -1), 1);
    panel->ToggleVibration();
    EXPECT_FALSE(game.world().vibrationOn());
    EXPECT_EQ(game.store().getInt(DeviceSettings::kVibrationKey, -1), 0);
    game.world().vibrate(150);
    EXPECT_EQ(game.tracedCount("vibrate 150"), 0);

    panel->ToggleVibration();
    EXPECT_TRUE(game.world().vibrationOn());
    EXPECT_EQ(game.tracedCount("vibrate 60"), 1);  // the buzz that says it is on
    game.world().vibrate(150);
    EXPECT_EQ(game.tracedCount("vibrate 150"), 1);
    panel->ToggleTilt();
    EXPECT_FALSE(game.world().tiltSteering());
    EXPECT_EQ(game.store().getInt(DeviceSettings::kTiltKey, -1), 0);
}

}  // namespace
