/*
 * Runs scenario scripts through scenario::Runner, either a whole text at once or line by line in a
 * session that keeps its runner between calls. Files are read into memory under a size limit and
 * then run as text, each with a new runner, and the batch function turns the results into an exit
 * status.
 */
#include "app/Scenario.h"

#include <array>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/scenario/Runner.h"

namespace app {

ScenarioResult runScenarioText(const std::string& name, const std::string& text,
                               const ScenarioOptions& options, std::ostream& traceOut) {
    scenario::Runner runner(name, options, traceOut);
    return runner.run(text);
}

struct ScenarioSession::Impl {
    Impl(std::string name, const ScenarioOptions& options, std::ostream& traceOut,
         const std::filesystem::path& saveFolder)
        : runner(std::move(name), options, traceOut, saveFolder) {}
    scenario::Runner runner;
    int lines = 0;
    std::string message;
};

ScenarioSession::ScenarioSession(std::string name, const ScenarioOptions& options,
                                 std::ostream& traceOut, const std::filesystem::path& saveFolder)
    : impl_(std::make_unique<Impl>(std::move(name), options, traceOut, saveFolder)) {}
// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
ScenarioSession::~ScenarioSession() = default;

bool ScenarioSession::run(const std::string& line) {
    // The number counts calls, starting at 1: a caller that splits "frame 3" into three calls gets
    // 4 for the line after it.
    return impl_->runner.runLine(line, ++impl_->lines, impl_->message);
}
const std::string& ScenarioSession::message() const {
    return impl_->message;
}
engine::World& ScenarioSession::world() {
    return impl_->runner.world();
}
engine::KeyValueStore* ScenarioSession::store() {
    return impl_->runner.store();
}

ScenarioResult runScenarioFile(const std::filesystem::path& file, const ScenarioOptions& options,
                               std::ostream& traceOut) {
    // A recorded ride runs to a few megabytes; far more is not a script.
    constexpr std::size_t kMaxScriptSize = std::size_t{64} << 20;
    const auto refused = [&file](const std::string& why) {
        return ScenarioResult{false, file.string() + ":0: " + why};
    };
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return refused("is a folder, not a script");
    std::ifstream in(file, std::ios::binary);
    if (!in) return refused("cannot read the file");
    std::string text;
    std::array<char, 65536> chunk{};
    // The last, short read fails yet still delivers bytes, hence the gcount test: 70000 bytes
    // arrive as 65536 and then 4464.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        text.append(chunk.data(), size_t(in.gcount()));
        // Checked after each chunk, so an oversized file is dropped without being read to its end.
        if (text.size() > kMaxScriptSize) return refused("far too large for a script");
    }
    if (in.bad()) return refused("cannot read the file");
    return runScenarioText(file.string(), text, options, traceOut);
}

int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options,
                 std::ostream& out) {
    int passed = 0, failed = 0;
    for (const std::string& f : files) {
        ScenarioResult r = runScenarioFile(f, options, out);
        if (r.passed) {
            ++passed;
        } else {
            ++failed;
            out << r.message << "\n";
        }
    }
    out << passed << " passed, " << failed << " failed\n";
    // An empty list counts as success.
    return failed == 0 ? 0 : 1;
}

}  // namespace app
