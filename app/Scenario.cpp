#include "app/Scenario.h"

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

ScenarioResult runScenarioFile(const std::filesystem::path& file, const ScenarioOptions& options,
                               std::ostream& traceOut) {
    std::ifstream in(file);
    if (!in) return {false, file.string() + ":0: cannot read the file"};
    std::stringstream ss;
    ss << in.rdbuf();
    return runScenarioText(file.string(), ss.str(), options, traceOut);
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
    return failed == 0 ? 0 : 1;
}

}  // namespace app
