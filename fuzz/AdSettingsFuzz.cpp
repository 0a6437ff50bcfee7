// The ad settings reader on any bytes: never a crash, and no problem it reports ever
// repeats text of the file (it may hold the SDK key).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scenes/Scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scenes::AdSettings settings;
    std::string problem;
    if (scenes::parseAdSettings(text, &settings, &problem)) return 0;
    // The one marker the inputs may carry: the reader must never print it back.
    if (problem.find("SECRET") != std::string::npos) std::abort();
    if (problem.size() > 300) std::abort();  // one short line
    return 0;
}
