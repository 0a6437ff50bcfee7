#pragma once
// Numbers to text and back, exactly and whatever the locale, also where the standard
// library has no floating-point <charconv> or std::bit_cast (Emscripten's libc++).
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace engine {

/// The bits of a float, to compare values bit for bit.
inline std::uint32_t floatBits(float value) {
    static_assert(sizeof(float) == sizeof(std::uint32_t));
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// Appends the shortest text that reads back as exactly `value`.
template <typename Number>
void appendNumber(std::string& out, Number value) {
    std::array<char, 64> buffer{};
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<Number>) {
        // The shortest %g form that reads back bit for bit; the C locale's decimal point is
        // the only one a browser's runtime has.
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, double(value));
            if (floatBits(std::strtof(buffer.data(), nullptr)) == floatBits(float(value))) break;
        }
        out.append(buffer.data());
    } else
#endif
    {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        out.append(buffer.data(), result.ptr);
    }
}

/// The number that is the whole of `text`, or nothing.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<Number>) {
        // Only what from_chars takes: an optional minus, digits, a point, an exponent.
        if (text.empty() || text.size() > 63) return std::nullopt;
        if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
            return std::nullopt;
        if (text[0] == '+' || text[0] == 'e' || text[0] == 'E') return std::nullopt;
        std::array<char, 64> buffer{};
        text.copy(buffer.data(), text.size());
        char* end = nullptr;
        const float value = std::strtof(buffer.data(), &end);
        if (end != buffer.data() + text.size()) return std::nullopt;
        return Number(value);
    } else
#endif
    {
        Number value{};
        const char* const end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, value);
        if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
        return value;
    }
}

}  // namespace engine
