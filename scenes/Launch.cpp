#include <fstream>

#include "ads/AdManager.h"
#include "ads/Ids.h"
#include "ads/Initilize.h"
#include "career/CareerTypes.h"
#include "frontend/FrontendTypes.h"
#include "platform/Activator.h"
#include "platform/Relocator.h"
#include "platform/Riding.h"
#include "progress/Gamemanager.h"
#include "race/RaceTypes.h"
#include "scenes/Scenes.h"
#include "stunt/StuntTypes.h"

namespace scenes {

namespace {
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

AdSettings loadAdSettings(const std::string& path, std::string* problems) {
    AdSettings s;
    std::ifstream in(path);
    if (!in) {
        if (problems) *problems += "cannot read ad settings " + path + "\n";
        return s;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            if (problems) *problems += path + ":" + std::to_string(n) + ": expected key = value\n";
            continue;
        }
        std::string key = trim(t.substr(0, eq));
        std::string value = trim(t.substr(eq + 1));
        std::string* field = key == "AppOpen_adUnitId"     ? &s.AppOpen_adUnitId
                             : key == "Banner_adUnitId"    ? &s.Banner_adUnitId
                             : key == "Intertial_adUnitId" ? &s.Intertial_adUnitId
                             : key == "Mrec_adUnitId"      ? &s.Mrec_adUnitId
                             : key == "Rewarded_adUnitId"  ? &s.Rewarded_adUnitId
                             : key == "Ads_SDKKey"         ? &s.Ads_SDKKey
                             : key == "Ads_UserId"         ? &s.Ads_UserId
                                                           : nullptr;
        if (!field) {
            if (problems)
                *problems += path + ":" + std::to_string(n) + ": unknown key " + key + "\n";
            continue;
        }
        *field = value;
    }
    return s;
}

void makeLaunchObjects(engine::World& world, const AdSettings& ads) {
    engine::GameObject store = world.createObject("GameManager");
    store.add<Gamemanager>();

    engine::GameObject service = world.createObject("AdManager");
    auto& ids = service.add<Ids>();
    ids.AppOpen_adUnitId = ads.AppOpen_adUnitId;
    ids.Banner_adUnitId = ads.Banner_adUnitId;
    ids.Intertial_adUnitId = ads.Intertial_adUnitId;
    ids.Mrec_adUnitId = ads.Mrec_adUnitId;
    ids.Rewarded_adUnitId = ads.Rewarded_adUnitId;
    ids.Ads_SDKKey = ads.Ads_SDKKey;
    ids.Ads_UserId = ads.Ads_UserId;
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
    r.add<engine::Motorbike>();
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
