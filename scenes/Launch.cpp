#include "ads/AdManager.h"
#include "ads/Ids.h"
#include "ads/Initilize.h"
#include "career/CareerTypes.h"
#include "frontend/FrontendTypes.h"
#include "guide/CourseGuide.h"
#include "platform/Activator.h"
#include "platform/Relocator.h"
#include "platform/TextMirror.h"
#include "progress/Gamemanager.h"
#include "race/RaceTypes.h"
#include "riding/Motorbike.h"
#include "scenes/Scenes.h"
#include "stunt/StuntTypes.h"

namespace scenes {

void makeLaunchObjects(engine::World& world, const AdSettings& ads) {
    engine::GameObject store = world.createObject("GameManager");
    store.add<Gamemanager>();

    engine::GameObject service = world.createObject("AdManager");
    auto& ids = service.add<Ids>();
    static_cast<IdsRecord&>(ids) = ads;
    auto& manager = service.add<AdManager>();
    manager.Ids = ids;

    engine::GameObject startup = world.createObject("Initilize");
    startup.add<Initilize>().Ids = ids;
}

void registerTypes(engine::TypeRegistry& r) {
    r.add<Gamemanager>();
    r.add<Ids>();
    r.add<AdManager>();
    r.add<Initilize>();
    r.add<engine::Activator>();
    r.add<engine::TextMirror>();
    r.add<Motorbike>();
    r.add<CourseGuide>();
    r.add<engine::Relocator>();
    registerCareerTypes(r);
    registerStuntTypes(r);
    registerRaceTypes(r);
    registerFrontendTypes(r);
}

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
