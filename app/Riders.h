#pragma once
#include <optional>
#include <string>

#include "platform/World.h"

/// Built-in riders: behaviours that ride a level the way a player would, for the headless
/// play and the autoplay. They move the bike along the level's own course, and every
/// contact comes from the physics simulation.
namespace app {

/// Taps the visible button whose binding runs `op` (with `arg`, when given), as a player
/// would; false when the screen shows no such button.
bool tap(engine::World& w, const std::string& op, std::optional<int> arg = std::nullopt);
/// Runs `s` seconds of frames.
void seconds(engine::World& w, double s);

/// Puts the rider of the running level's mode into the world (career, stunt or race).
void addRider(engine::World& w, const std::string& scene);

}  // namespace app
