#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// Runs scenario scripts: each file in a fresh game (a new empty key-value store in a
/// temporary folder, the simulated ad network at its defaults, internet reachable).
struct ScenarioOptions {
    bool printTrace = false;  // --trace: every trace line as it happens
};

struct ScenarioResult {
    bool passed = true;
    /// "FILE:LINE: expected — found" or "FILE:LINE: reason" when it failed.
    std::string message;
};

ScenarioResult runScenarioFile(const std::filesystem::path& file, const ScenarioOptions& options,
                               std::ostream& traceOut);
ScenarioResult runScenarioText(const std::string& name, const std::string& text,
                               const ScenarioOptions& options, std::ostream& traceOut);

/// Runs every file, prints each failure and then "N passed, M failed". Returns 0 only when
/// every file passed.
int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options,
                 std::ostream& out);

}  // namespace app
