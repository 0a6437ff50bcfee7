#include "scenes/Scenes.h"

namespace scenes {

void buildSplash(engine::World&) {}
void buildMainMenu(engine::World&) {}
void buildPlayerSelection(engine::World&) {}
void buildModeSelection(engine::World&) {}
void buildLevelSelection(engine::World&) {}
void buildStuntLevelSelection(engine::World&) {}
void buildRaceLevelSelection(engine::World&) {}
void buildDifficulty(engine::World&) {}

}  // namespace scenes
