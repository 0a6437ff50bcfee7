#pragma once
#include <cmath>
#include <vector>

#include "platform/Control.h"
#include "platform/World.h"
#include "platform/physics/PhysicsSimulation.h"
#include "riding/Motorbike.h"
#include "scenes/BikeTable.h"

namespace riding_test {

using engine::GameObject;
using engine::Vec3;

// Shared by the wheel layout and the bike's collider, so the two stay in line. With a box 0.7 high
// centred here, the chassis spans 0.40 to 1.10 above the bike's origin.
constexpr float kMount = 0.75f;

/// A vehicle with the given gauges on the standard two-wheel layout.
inline Vehicle bikeWith(float speed, float handling, float grip, float brake) {
    Vehicle v;
    v.speed = speed;
    v.handling = handling;
    v.grip = grip;
    v.brake = brake;
    // The sag comes from the Vehicle defaults, since no gauge sets it.
    v.wheels = layouts::twoWheeler(1.4f, 0.32f, kMount, v.sag);
    return v;
}

/// One of the selectable bikes, ridden as the bike selection's records have it.
inline Vehicle selectable(size_t index) {
    const bikes::BikeDef& def = bikes::kBikes[index];
    return bikeWith(def.speed, def.handling, def.grip, def.brake);
}

/// A small world with the simulation on: a flat ground box (its top at y = 0) and a bike
/// standing on it at the origin, facing +z.
struct Ride {
    // Declared before physics, so it is built first and destroyed last.
    engine::World world;
    engine::PhysicsSimulation physics;
    GameObject bike;
    GameObject riderFigure;
    Motorbike* motorbike = nullptr;
    engine::RigidBody* body = nullptr;
    /// The riding controls, as the player's thumbs hold them.
    engine::Control* accelerate = nullptr;
    engine::Control* brake = nullptr;
    engine::Control* left = nullptr;
    engine::Control* right = nullptr;
    engine::Control* leanForward = nullptr;
    engine::Control* leanBack = nullptr;

    explicit Ride(Vehicle vehicle = bikeWith(0.5f, 0.5f, 0.5f, 0.5f), float groundSize = 4000) {
        world.setFps(50);
        physics.attach(world);
        world.scenes().add("Road", 0, [](engine::World&) {});
        world.launch({}, "Road");
        // Centred half its thickness below zero, which puts the top at y = 0. The default size
        // reaches 2000 m each way from the origin.
        solid("Ground", {0, -0.5f, 0}, {groundSize, 1, groundSize});
        bike = world.createObject("Bike");
        body = &bike.add<engine::RigidBody>();
        body->mass = 180;
        auto& collider = bike.add<engine::Collider>();
        collider.size = {0.5f, 0.7f, 1.7f};
        collider.center = {0, kMount, 0};
        motorbike = &bike.add<Motorbike>();
        // The model must be set before push_back, which stores a copy of the vehicle.
        vehicle.model = world.createObject("Model", bike);
        motorbike->vehicles.push_back(vehicle);
        riderFigure = world.createObject("Rider", bike);
        // The saddle position; tests compare the rider against these same numbers after a crash.
        riderFigure.setLocalPosition({0, 1.4f, -0.1f});
        motorbike->rider = riderFigure;
        GameObject pad = world.createObject("Controls");
        accelerate = &control(pad, "throttle", 1);
        brake = &control(pad, "brake", 1);
        // Left and right share the steer axis with opposite values, as the two lean controls share
        // theirs.
        left = &control(pad, "steer", -1);
        right = &control(pad, "steer", 1);
        leanForward = &control(pad, "lean", 1);
        leanBack = &control(pad, "lean", -1);
    }

    engine::Control& control(GameObject pad, const char* axis, float value) {
        auto& c = world.createObject(axis, pad).add<engine::Control>();
        c.axis = axis;
        c.value = value;
        return c;
    }
    static void hold(engine::Control* c) { c->press(1); }
    static void letGo(engine::Control* c) { c->release(1); }

    GameObject solid(const char* name, Vec3 at, Vec3 size, Vec3 euler = {}) {
        GameObject o = world.createObject(name);
        o.setPosition(at);
        o.setEulerAngles(euler);
        o.add<engine::Collider>().size = size;
        return o;
    }

    // Moves the transform only; the body keeps its velocity.
    void place(Vec3 at, float heading = 0) {
        bike.setPosition(at);
        bike.setEulerAngles({0, heading, 0});
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.runFrame();
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one.
    void seconds(double s) { steps(int(s * 50 + 0.5)); }
    /// Settles the bike on its springs.
    void settle() { seconds(1); }

    // 0 faces +z and 90 faces +x. The result lies between -180 and 180, so a turn past 180 jumps
    // to the negative side and spoils a plain difference.
    float heading() const {
        Vec3 f = bike.rotation().rotate({0, 0, 1});
        return std::atan2(f.x, f.z) * 57.29578f;
    }
    /// Degrees between the chassis's up and the world's.
    float tilt() const {
        // Rounding can push u.y just beyond 1, where acos would return NaN; the clamp prevents
        // that.
        Vec3 u = bike.rotation().rotate({0, 1, 0});
        return std::acos(std::fmin(1.0f, std::fmax(-1.0f, u.y))) * 57.29578f;
    }
    float planarSpeed() const { return std::hypot(body->velocity.x, body->velocity.z); }

    /// The throttle on below `v` m/s and off above it: riding on at about that speed.
    void cruise(float v) {
        if (motorbike->speed < v)
            hold(accelerate);
        else
            letGo(accelerate);
    }
    /// Settles, rides up to `v` m/s in a straight line and holds it for a second.
    void rideAt(float v) {
        settle();
        for (int i = 0; i < 50 * 60 && motorbike->speed < v; ++i) {
            hold(accelerate);
            steps(1);
        }
        for (int i = 0; i < 50; ++i) {
            cruise(v);
            steps(1);
        }
    }
};

}  // namespace riding_test
