#include "scenes/Scenes.h"

namespace scenes {

void buildRaceMode(engine::World&) {}

}  // namespace scenes
