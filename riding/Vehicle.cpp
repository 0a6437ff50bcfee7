/*
 * Turns a vehicle's proportions into wheel lists and its gauge fractions into physical handling
 * figures. Both are pure calculations that keep no state.
 */
#include "riding/Vehicle.h"

#include <algorithm>

namespace layouts {

std::vector<Wheel> twoWheeler(float wheelbase, float radius, float mountHeight, float sag) {
    // The spring is as long as rests the chassis's origin on the ground under its weight.
    float travel = std::max(0.1f, mountHeight - radius + sag);
    Wheel rear{0, -wheelbase / 2, radius, travel, false, true};
    Wheel front{0, wheelbase / 2, radius, travel, true, false};
    return {rear, front};
}

std::vector<Wheel> fourWheeler(float track, float wheelbase, float radius, float mountHeight,
                               float sag, bool allDriven) {
    // With mountHeight 0.6, radius 0.32 and sag 0.15, travel is 0.43; compressed by the sag, 0.28
    // of spring plus the radius gives back 0.6.
    float travel = std::max(0.1f, mountHeight - radius + sag);
    std::vector<Wheel> wheels;
    for (float z : {-wheelbase / 2, wheelbase / 2})
        for (float x : {-track / 2, track / 2})
            wheels.push_back({x, z, radius, travel, z > 0, z < 0 || allDriven});
    return wheels;
}

}  // namespace layouts

Handling Handling::of(const Vehicle& v) {
    // Out-of-range gauges are held to 0..1, so speed 1.5 still gives a topSpeed of 42.
    auto gauge = [](float f) { return std::clamp(f, 0.0f, 1.0f); };
    Handling h;
    h.topSpeed = 18 + 24 * gauge(v.speed);
    h.acceleration = 4.5f + 5 * gauge(v.speed);
    h.cornering = 5 + 6 * gauge(v.handling);
    h.tyreGrip = 1.1f + 0.8f * gauge(v.grip);
    h.braking = 7 + 5 * gauge(v.brake);
    return h;
}
