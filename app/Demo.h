#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct DemoOptions {
    std::optional<std::string> dataDir;
    std::optional<std::string> adSettings;
};

/// A short career ride played headless by a built-in player, printing the game's trace.
/// Uses the real save folder (locked for the run) and the simulated ad network.
int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
