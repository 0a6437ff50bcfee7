#pragma once
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
class World;
}  // namespace engine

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

/// A scenario run fed one line at a time, for a program that chooses each line from what the
/// game shows (the built-in rider): the same runner as for files, so a file holding the same
/// lines replays the run exactly.
class ScenarioSession {
public:
    /// With `saveFolder`, the run's store is the one kept there (the folder is made when
    /// missing, and kept); else a fresh one in a private temporary folder.
    ScenarioSession(std::string name, const ScenarioOptions& options, std::ostream& traceOut,
                    const std::filesystem::path& saveFolder = {});
    ~ScenarioSession();
    ScenarioSession(const ScenarioSession&) = delete;
    ScenarioSession& operator=(const ScenarioSession&) = delete;
    /// Runs the next line; false when it stopped at an error or an expectation did not hold.
    bool run(const std::string& line);
    /// "NAME:LINE: ..." of the last line that failed.
    const std::string& message() const;
    /// The game being run, for reading what its screen shows.
    engine::World& world();
    /// The run's key-value store; null when none could be opened (the first line fails).
    engine::KeyValueStore* store();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Runs every file, prints each failure and then "N passed, M failed". Returns 0 only when
/// every file passed.
int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options,
                 std::ostream& out);

}  // namespace app
