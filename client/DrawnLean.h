#pragma once
#include <algorithm>
#include <cmath>

#include "platform/Math.h"
#include "platform/World.h"

namespace client {

/// The most a body is drawn leaning, degrees.
constexpr float kMostDrawnLean = 40;

/// Degrees a body riding at `speed` (m/s) and turning at `turnRate` (degrees a second, to the
/// right positive) is drawn leaning beyond its own roll, to the right positive. A turn asks for
/// the lean that balances it, tan(lean) = v * yaw rate / g; a body that leans itself (the
/// ridden bike) is drawn with only what its own roll lacks of that, so that its lean is never
/// drawn twice, and one that does not (a rival on its spline) with all of it.
inline float drawnLean(engine::Quat rotation, float speed, float turnRate) {
    float wanted = engine::degrees(std::atan(speed * engine::radians(turnRate) / 9.81f));
    wanted = std::clamp(wanted, -kMostDrawnLean, kMostDrawnLean);
    engine::Vec3 up = rotation.conjugate().rotate({0, 1, 0});
    float own = engine::degrees(std::atan2(-up.x, up.y));
    float missing = wanted - own;
    // Leaning the other way or further than the turn asks, it is drawn as it lies.
    if (own * wanted < 0 || missing * wanted <= 0) return 0;
    return std::clamp(missing, -kMostDrawnLean, kMostDrawnLean);
}

}  // namespace client
