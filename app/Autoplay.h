#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct AutoplayOptions {
    /// Ride on the progress kept in this save folder (made when missing, locked for the
    /// run): each ride starts from what it holds and keeps what it reaches there. Without
    /// it every ride has a fresh store of its own.
    std::optional<std::string> dataDir;
    /// Write each level's ride here as a scenario script (the folder is made).
    std::optional<std::string> recordDir;
    /// Ride only these levels ("career-1,stunt-3"); every level when empty.
    std::string only;
    /// The rider sees the HUD this many milliseconds late, as a person reacts.
    int lagMs = 0;
    /// The rider reads the arrow's angle only to the nearest 45 degrees, as a glance does.
    bool coarse = false;
};

/// A built-in rider plays all eighteen levels, each from a fresh launch into its level, with
/// only the player's controls and buttons. Prints a line per level with its ride time (for a
/// race also when the rivals would have won it, and the rider's margin), the real-time
/// factor and "N of 18 levels complete"; returns 0 only when N is 18. With `only`, the last
/// line counts the levels asked for.
int runAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
