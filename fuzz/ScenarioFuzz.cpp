// The whole scenario runner on any script: it may fail the script, never crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream trace;
    app::runScenarioText("fuzz.scn", text, app::ScenarioOptions{}, trace);
    return 0;
}
