#pragma once
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/World.h"

namespace app {

/// The script target that names `object` (see engine::scriptPath).
std::string scriptTarget(engine::World& world, engine::GameObject object);

/// The opening of a recording of a session launched into `scene` at `fps` from the progress
/// `store` holds; `playerClosesAds` when the session's ads stay up until the player closes
/// them (the window), so the replay's must too; the ad network's frequency cap the session
/// ran with (`capInterval`, `capStart`, seconds), so the replay meets the same ads.
std::vector<std::string> launchLines(const engine::KeyValueStore& store, double fps,
                                     const std::string& scene, bool playerClosesAds,
                                     double capInterval = 0, double capStart = 0);
/// The closing expectations of a recording: the scene, the running level's end panels and
/// the progress each mode has unlocked.
std::vector<std::string> reachedState(engine::World& world);

/// Keeps what a player does as a scenario script: every input event the world's input
/// observer reports (pointer down / up, button taps, slider moves) with the frames run
/// between them, so that `pillion scenario` replays the session.
class Recorder {
public:
    /// Starts watching the world's input; the script opens with `header`.
    Recorder(engine::World& world, std::vector<std::string> header);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// A line of the recorder's own (an ad closed, an expectation), after the frames so far.
    void line(const std::string& text);
    /// The script so far, the frames run since the last line included.
    std::string text();
    /// False when an input had no target a script can name (its line is left out).
    bool complete() const { return complete_; }

private:
    void flushFrames();
    engine::World& world_;
    std::vector<std::string> lines_;
    int64_t lastFrame_;
    bool complete_ = true;
};

}  // namespace app
