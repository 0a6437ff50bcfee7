#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class World;

/// Re-runs a kept ride (a scenario script of a player's inputs) headless, in a world of its
/// own beside the live game: its own store, thrown away after, and its own silent ad
/// network. The program that owns the live world plugs one in; a world without one has
/// no ghosts. While it runs, every static instance of the live game is set aside, so the
/// ride's scenes register their own and the live game's are back when it returns.
class RideRunner {
public:
    virtual ~RideRunner() = default;
    /// Replays `script` to its last line: `watch` sees the ride's world once the script
    /// has launched its scene and again after every frame. False, with `problem`, when a
    /// line of it failed (an expectation that no longer holds, a target gone).
    virtual bool run(std::string_view script, const std::function<void(World&)>& watch,
                     std::string* problem) = 0;
};

}  // namespace engine
