#pragma once
#include <string>
#include <string_view>

#include "ads/Ids.h"
#include "platform/World.h"

namespace scenes {

/// Build indexes of the screen flow.
enum BuildIndex {
    kSplash = 0,
    kMainMenu = 1,
    kPlayerSelection = 2,
    kModeSelection = 3,
    kLevelSelection = 4,
    kStuntLevelSelection = 5,
    kRaceLevelSelection = 6,
    kDifficulty = 7,
    kGamePlay = 8,
    kStuntMode = 9,
    kRaceMode = 10,
};

/// Ad settings of a launch: placeholders unless a settings file gives others.
using AdSettings = IdsRecord;
/// Reads `Name = value` lines (the Ids field names; blank lines and `#` comments skipped)
/// over `settings`. A bad line, an unknown name, a file that cannot be read or one too big
/// to be a settings file leaves `settings` as it was and returns false with a one-line
/// `problem` that names the file and the line but never repeats any text of it.
bool loadAdSettings(const std::string& path, AdSettings* settings, std::string* problem);
bool parseAdSettings(std::string_view text, AdSettings* settings, std::string* problem);

/// Every scene of the game by name and build index, with the builders that exist.
void registerScenes(engine::SceneRegistry& registry);
/// What a launch makes before the first scene and keeps for the whole run: the progress
/// store, the ad service with its Ids record and the SDK start-up.
void makeLaunchObjects(engine::World& world, const AdSettings& ads);

// Scene builders, one per scene of the build.
void buildSplash(engine::World& world);
void buildMainMenu(engine::World& world);
void buildPlayerSelection(engine::World& world);
void buildModeSelection(engine::World& world);
void buildLevelSelection(engine::World& world);
void buildStuntLevelSelection(engine::World& world);
void buildRaceLevelSelection(engine::World& world);
void buildDifficulty(engine::World& world);
void buildGamePlay(engine::World& world);
void buildStuntMode(engine::World& world);
void buildRaceMode(engine::World& world);

}  // namespace scenes
