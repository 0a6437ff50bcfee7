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
    /// A ride the player asked to see again. Where the program has a screen it plays there
    /// from its start, with the chase camera, until it ends or the player skips it, and then
    /// the live game is back as it was; without one it is replayed to its end at once. The
    /// live game's store, ads and timers are never touched. False, with `problem`, when it
    /// does not replay.
    virtual bool show(std::string_view script, std::string* problem) {
        return run(
            script, [](World&) {}, problem);
    }
};

}  // namespace engine
