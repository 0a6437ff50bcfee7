#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

/// An input axis the riding controls drive. Code names one by its enumerator; the name is
/// what reflection, scripts and the client's screen state read and write, and converts to
/// the axis (a name no axis has is None, which no control drives).
class Axis {
public:
    enum Id : uint8_t { None, Throttle, Brake, Steer, Lean };

    constexpr Axis() = default;
    constexpr Axis(Id id) : id_(id) {}  // NOLINT: an enumerator is an axis
    /// By name, for scripts and reflection.
    constexpr Axis(std::string_view name) : id_(byName(name)) {}        // NOLINT
    constexpr Axis(const char* name) : Axis(std::string_view(name)) {}  // NOLINT

    constexpr Id id() const { return id_; }
    constexpr std::string_view name() const { return kNames[id_]; }
    friend constexpr bool operator==(Axis a, Axis b) { return a.id_ == b.id_; }

private:
    static constexpr std::array<std::string_view, 5> kNames{"", "throttle", "brake", "steer",
                                                            "lean"};
    static constexpr Id byName(std::string_view name) {
        for (size_t i = 1; i < kNames.size(); ++i)
            if (kNames[i] == name) return Id(i);
        return None;
    }
    Id id_ = None;
};

}  // namespace engine
