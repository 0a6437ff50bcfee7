#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct DemoOptions {
    std::optional<std::string> dataDir;
    std::optional<std::string> adSettings;
    /// Window only: stop after this many frames and write the last one as a PPM image.
    int frames = 0;
    std::string firstScene = "Splash";
    std::string screenshot;
    /// Window only: keep the session as a replayable scenario script in this file.
    std::string record;
    /// Autoplay only: the levels to ride.
    std::string only;
    /// Window only: print the first frame's time and the frame rate at the end.
    bool reportFps = false;
    /// Window only: the window's size in pixels (0: the client's own default).
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    /// Window only: hold the throttle and weave gently, as a benchmark rides.
    bool ride = false;
    /// Window only: each drawn frame is one frame of game time (the same frames every run).
    bool frameByFrame = false;
    /// The window's ad network without its frequency cap (every ad the rules ask for shows).
    bool adsUncapped = false;
    /// Window only: a ride file to play first as a replay (a ride someone handed on).
    std::string replay;
};

/// A short career ride played headless by a built-in player, printing the game's trace.
/// Uses the real save folder (locked for the run) and the simulated ad network.
int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
