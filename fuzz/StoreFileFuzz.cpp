// The save file parser on any bytes: never a crash, and whatever it accepts comes back the
// same through a write and a read.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/StoreFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto entries = engine::parseStore(text, &problem);
    if (!entries) {
        if (problem.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const auto again = engine::parseStore(engine::serializeStore(*entries), &problem);
    if (!again || again->size() != entries->size()) std::abort();
    for (auto a = again->begin(), b = entries->begin(); a != again->end(); ++a, ++b) {
        if (a->first != b->first || a->second.index() != b->second.index()) std::abort();
        // Floats compare bit for bit: NaN comes back as the same NaN.
        if (std::holds_alternative<int>(a->second)
                ? a->second != b->second
                : std::bit_cast<std::uint32_t>(std::get<float>(a->second)) !=
                      std::bit_cast<std::uint32_t>(std::get<float>(b->second)))
            std::abort();
    }
    return 0;
}
