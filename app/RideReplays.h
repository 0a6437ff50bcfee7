#pragma once
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Scenario.h"
#include "platform/RideRunner.h"

namespace app {

/// A ride's script played a frame at a time in a fresh headless game of its own (a store
/// in a private temporary folder, removed after; the simulated ad network at its defaults;
/// no trace kept), for a caller that wants every frame: a ghost's track, a window that
/// draws each one. `frame N` and `wait S` lines become that many single frames; every other
/// line runs as the scenario runner runs it.
class Playback {
public:
    /// No level lasts longer than this many frames (twenty minutes at 60 frames a second):
    /// a ride that goes on longer (a damaged or hostile file, `frame 99999999999`) stops
    /// there rather than hold the game for hours.
    static constexpr std::int64_t kMaxFrames = 20 * 60 * 60;

    Playback();
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    /// Runs the script's lines up to its first frame (its set-up and launch); false, with
    /// `problem`, when one of them fails.
    bool open(std::string_view script, std::string* problem);
    /// Runs what the script does before its next frame, then that frame. False once the
    /// script has no frame left (nothing run), or when a line fails (`problem`).
    bool frame(std::string* problem);
    /// Whether every line has run.
    bool over() const { return next_ >= lines_.size() && pending_ == 0; }
    engine::World& world() { return session_.world(); }

private:
    /// The commands up to the next frame; false when one fails.
    bool runUpToAFrame(std::string* problem);
    std::ostringstream quiet_;  // made before the session that writes to it
    ScenarioSession session_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::int64_t pending_ = 0;  // frames of the current `frame N` still to run
    std::int64_t ran_ = 0;      // frames run so far
};

/// The frames a `frame N` or `wait S` line runs at `fps`; -1 for any other line.
std::int64_t framesOfLine(const std::string& line, double fps);

/// Re-runs kept rides with the scenario runner, each in a fresh headless game of its own.
std::unique_ptr<engine::RideRunner> makeRideRunner();

}  // namespace app
