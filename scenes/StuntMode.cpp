#include "scenes/Scenes.h"

namespace scenes {

void buildStuntMode(engine::World&) {}

}  // namespace scenes
