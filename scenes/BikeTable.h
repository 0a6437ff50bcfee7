#pragma once
#include <array>

#include "scenes/Kit.h"

/// The selectable bikes, by bike index: one table feeds the bike selection's records (its
/// four bars and its preview models), the models every level puts on the chassis and the
/// handling the levels ride each bike with. A new bike is a new row.
namespace bikes {

struct BikeDef {
    kit::Rgb colour;
    const char* model;                   // the look the client draws it with
    float speed, handling, grip, brake;  // bar fill fractions
    int price;
    bool locked;  // bike 0 has no unlock, so it must come in open
};

inline constexpr auto kBikes = std::to_array<BikeDef>({
    {{0.85f, 0.1f, 0.1f}, "motorbike", 0.5f, 0.4f, 0.55f, 0.5f, 0, false},
    {{0.1f, 0.3f, 0.9f}, "motorbike", 0.65f, 0.7f, 0.6f, 0.65f, 2500, true},
    {{0.1f, 0.1f, 0.1f}, "motorbike", 0.8f, 0.5f, 0.75f, 0.8f, 5000, true},
});

}  // namespace bikes
