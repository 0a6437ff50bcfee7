#pragma once
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/GameWorld.h"
#include "app/Scenario.h"
#include "app/scenario/Script.h"
#include "app/scenario/Targets.h"
#include "app/scenario/TraceCursor.h"
#include "platform/KeyValueStore.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "platform/physics/PhysicsSimulation.h"

namespace app::scenario {

/// A `data` line, kept until the loads it applies to.
struct DataEntry {
    int line;
    TargetPath target;
    std::vector<std::string> values;  // property (optional) and values
};

/// Runs one script in a fresh game of its own: a store in a private temporary folder
/// (removed at the end) or in `saveFolder` (kept), the simulated ad network, a headless
/// world.
class Runner {
public:
    Runner(std::string name, const ScenarioOptions& options, std::ostream& traceOut,
           const std::filesystem::path& saveFolder = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    ScenarioResult run(const std::string& text);
    /// One line of a script as line `number`; false (with the failure) when it did not hold.
    bool runLine(const std::string& line, int number, std::string& message);
    engine::World& world() { return *world_; }
    /// Null when no store could be opened.
    engine::KeyValueStore* store() { return store_.get(); }

private:
    // set-up of a launch
    void openStore();
    void launch(const std::string& scene);
    void relaunchReset();

    /// Runs inside a load, right after its objects are made: every entry, on the instances
    /// among them. A problem found here belongs to the command that caused the load.
    void applyData(const std::vector<engine::GameObject>& roots);

    void execute(const std::vector<std::string>& t);
    void expect(const std::vector<std::string>& t);
    void expectNear(const std::vector<std::string>& t, double have, const std::string& want,
                    double tolerance);
    void frames(int64_t n);
    void store(const std::vector<std::string>& t);
    void physics(const std::vector<std::string>& t);
    void call(const std::vector<std::string>& t);
    void pointer(const std::vector<std::string>& t);
    void touch(const std::vector<std::string>& t);

    std::string name_;
    ScenarioOptions options_;
    std::ostream& traceOut_;
    Problem p_;  // the current line's
    engine::TypeRegistry types_;
    std::filesystem::path folder_;
    bool ownFolder_ = false;  // made for this run, and removed after it
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<Targets> targets_;
    HeadlessServices services_;
    engine::SimulatedAdSettings adSettings_;
    std::unique_ptr<engine::PhysicsSimulation> physics_;  // set while `physics on`
    TraceCursor cursor_;
    bool online_ = true;
    bool launched_ = false;
    bool lastQuoted_ = false;
    int line_ = 0;
    std::vector<DataEntry> data_;
};

}  // namespace app::scenario
