/*
 * Creates the objects for ads, progress, device settings and ride keeping outside the scene
 * builders, and separately fills the scene registry. The two functions share no state: one works
 * on a world, the other on a registry.
 */
#include "ads/AdManager.h"
#include "ads/Ids.h"
#include "ads/Initilize.h"
#include "frontend/DeviceSettings.h"
#include "progress/Gamemanager.h"
#include "ride/RideKeeper.h"
#include "scenes/Scenes.h"

namespace scenes {

void makeLaunchObjects(engine::World& world, const AdSettings& ads) {
    engine::GameObject store = world.createObject("GameManager");
    store.add<Gamemanager>();

    engine::GameObject service = world.createObject("AdManager");
    auto& ids = service.add<Ids>();
    // Assigning through the base reference replaces only the IdsRecord part of the component. It
    // has to come before the ids are handed to the manager and to Initilize below, so that both
    // are given the filled record.
    static_cast<IdsRecord&>(ids) = ads;
    auto& manager = service.add<AdManager>();
    manager.Ids = ids;

    engine::GameObject startup = world.createObject("Initilize");
    startup.add<Initilize>().Ids = ids;

    // The phone's habits as stored, whichever scene the game starts in.
    world.createObject("DeviceSettings").add<DeviceSettings>();

    // The rides the player makes in the levels, and the best one of each kept.
    world.createObject("RideKeeper").add<RideKeeper>();
}

// Builders are passed as functions, not called here. Keep each row's name, constant and builder
// matched, as nothing here checks that they belong together.
void registerScenes(engine::SceneRegistry& r) {
    r.add("Splash", kSplash, buildSplash);
    r.add("MainMenu", kMainMenu, buildMainMenu);
    r.add("PlayerSelection", kPlayerSelection, buildPlayerSelection);
    r.add("ModeSelection", kModeSelection, buildModeSelection);
    r.add("LevelSelection", kLevelSelection, buildLevelSelection);
    r.add("StuntLevelSelection", kStuntLevelSelection, buildStuntLevelSelection);
    r.add("RaceLevelSelection", kRaceLevelSelection, buildRaceLevelSelection);
    r.add("Difficulty", kDifficulty, buildDifficulty);
    r.add("GamePlay", kGamePlay, buildGamePlay);
    r.add("StuntMode", kStuntMode, buildStuntMode);
    r.add("RaceMode", kRaceMode, buildRaceMode);
}

}  // namespace scenes
