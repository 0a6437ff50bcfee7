#pragma once
#include <vector>

#include "platform/Behaviour.h"

/// One wheel of a vehicle, in the chassis's own frame (+x right, +z forward). Its mount sits
/// at the height of the chassis's centre of mass; the wheel hangs `travel` below it.
struct Wheel {
    float x = 0;
    float z = 0;
    float radius = 0.32f;
    float travel = 0.58f;  ///< mount to wheel centre, spring fully out
    bool steered = false;
    bool driven = false;

    void reflect(engine::Reflector& r) {
        r.field("x", x);
        r.field("z", z);
        r.field("radius", radius);
        r.field("travel", travel);
        r.field("steered", steered);
        r.field("driven", driven);
    }
};

/// A vehicle the chassis can carry: the model shown while it is ridden, the four gauge
/// fractions of the bike selection's records (0..1) it handles by, and its wheels.
struct Vehicle {
    engine::GameObject model;
    float speed = 0.5f;
    float handling = 0.5f;
    float grip = 0.5f;
    float brake = 0.5f;
    float lean = 1;     ///< share of the cornering lean it takes (0: a four-wheeler stays flat)
    float sag = 0.15f;  ///< spring compression under its own weight, metres
    std::vector<Wheel> wheels;

    void reflect(engine::Reflector& r) {
        r.field("model", model);
        r.field("speed", speed);
        r.field("handling", handling);
        r.field("grip", grip);
        r.field("brake", brake);
        r.field("lean", lean);
        r.field("sag", sag);
        r.field("wheels", wheels);
    }
};

/// The wheel layouts of the vehicles the game rides, for a chassis whose centre of mass
/// stands `mountHeight` above the ground it rests on.
namespace layouts {
/// Two wheels in line: the rear one driven, the front one steered.
std::vector<Wheel> twoWheeler(float wheelbase, float radius, float mountHeight, float sag);
/// Four wheels: rear pair driven, front pair steered (or all driven).
std::vector<Wheel> fourWheeler(float track, float wheelbase, float radius, float mountHeight,
                               float sag, bool allDriven);
}  // namespace layouts

/// What the gauges mean on the road: the physical handling a vehicle's record gives.
struct Handling {
    float topSpeed;      ///< m/s, where the engine's pull runs out
    float acceleration;  ///< m/s^2 of pull at the peak of the torque curve
    float cornering;     ///< m/s^2 of sideways acceleration at full lock
    float tyreGrip;      ///< friction coefficient of the tyres
    float braking;       ///< m/s^2 of deceleration, brake fully held
    static Handling of(const Vehicle& v);
};
