// The riding's cost and figures, headless: the physics step of each level scene with the
// player's bike ridden through its controls (throttle held, steering weaving), and the
// measured handling of every bike on a flat test road.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/Riders.h"
#include "app/Session.h"
#include "bench/BenchSession.h"
#include "platform/Control.h"
#include "platform/physics/PhysicsSimulation.h"
#include "riding/Motorbike.h"
#include "scenes/BikeTable.h"
#include "scenes/Kit.h"

namespace {

using Clock = std::chrono::steady_clock;

engine::Control* controlOf(engine::World& w, const char* axis, float value) {
    for (engine::Control* c : w.componentsOfType<engine::Control>())
        if (c->axis == axis && c->value == value && c->gameObject().activeInHierarchy()) return c;
    return nullptr;
}

/// A level scene with a simulation of the benchmark's own, so its step alone can be timed.
struct Level : BenchSession {
    explicit Level(const std::string& scene) : BenchSession("pillion-ride-bench") {
        engine::World& w = session->world;
        session->launch(scene);
        w.setPhysicsStepHook([this](engine::World& world, double dt) {
            auto t0 = Clock::now();
            physics.step(world, dt);
            simulated += Clock::now() - t0;
        });
        w.setPhysicsQueries(&physics);
        for (int i = 0; i < 10; ++i) {
            w.runFrame();
            app::tap(w, "timeresume");
        }
        // The race releases its controls after the countdown.
        app::seconds(w, 6);
        if (engine::Control* c = controlOf(w, "throttle", 1)) c->press(1);
        left = controlOf(w, "steer", -1);
        right = controlOf(w, "steer", 1);
        simulated = {};
    }
    // The world goes first: its physics hook and queries point at this level's simulation.
    ~Level() { session.reset(); }
    /// One frame (one physics step at 50 fps), weaving every two seconds.
    void frame() {
        engine::World& w = session->world;
        int64_t f = w.frameCount();
        if (left && right && f % 100 == 0) {
            bool toRight = (f / 100) % 2 == 0;
            (toRight ? left : right)->release(1);
            (toRight ? right : left)->press(1);
        }
        w.runFrame();
    }

    engine::PhysicsSimulation physics;
    Clock::duration simulated{};
    engine::Control* left = nullptr;
    engine::Control* right = nullptr;
};

void ridden(benchmark::State& state, const char* scene) {
    auto level = std::make_unique<Level>(scene);
    int frames = 0;
    Clock::duration simulated{};
    for (auto _ : state) {
        if (frames >= 1500) {
            // A fresh ride before the level could end or the bike leave the course.
            state.PauseTiming();
            simulated += level->simulated;
            level = std::make_unique<Level>(scene);
            frames = 0;
            state.ResumeTiming();
        }
        level->frame();
        ++frames;
    }
    simulated += level->simulated;
    double seconds = std::chrono::duration<double>(simulated).count();
    state.counters["colliders"] = double(level->physics.bodyCount());
    state.counters["simulation_us"] =
        seconds * 1e6 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_RiddenStep_GamePlay(benchmark::State& s) {
    ridden(s, "GamePlay");
}
void BM_RiddenStep_StuntMode(benchmark::State& s) {
    ridden(s, "StuntMode");
}
void BM_RiddenStep_RaceMode(benchmark::State& s) {
    ridden(s, "RaceMode");
}
BENCHMARK(BM_RiddenStep_GamePlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RiddenStep_StuntMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RiddenStep_RaceMode)->Unit(benchmark::kMicrosecond);

/// A bike on a flat test road: its figures as a player would measure them.
struct TestRoad {
    explicit TestRoad(const bikes::BikeDef& def) {
        world.setFps(50);
        physics.attach(world);
        world.scenes().add("Road", 0, [](engine::World&) {});
        world.launch({}, "Road");
        engine::GameObject ground = world.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<engine::Collider>().size = {6000, 1, 6000};
        bike = kit::rideableBike(world, {0, 0, -2500});
        motorbike = bike.get<Motorbike>().get();
        engine::GameObject model = world.createObject("Model", bike);
        kit::rideBikes(bike, {model}, {});
        Vehicle& v = motorbike->vehicles[0];
        v.speed = def.speed, v.handling = def.handling, v.grip = def.grip, v.brake = def.brake;
        engine::GameObject pad = world.createObject("Pad");
        throttle = &control(pad, "throttle", 1);
        brake = &control(pad, "brake", 1);
        right = &control(pad, "steer", 1);
        for (int i = 0; i < 50; ++i) world.runFrame();
    }
    engine::Control& control(engine::GameObject pad, const char* axis, float value) {
        auto& c = world.createObject(axis, pad).add<engine::Control>();
        c.axis = axis;
        c.value = value;
        return c;
    }
    engine::World world;
    engine::PhysicsSimulation physics;
    engine::GameObject bike;
    Motorbike* motorbike = nullptr;
    engine::Control *throttle, *brake, *right;
};

/// Each bike's measured top speed (m/s), time from rest to 98% of it (s), braking distance
/// from its top speed (m) and turning radius at full lock and 15 m/s (m).
void BM_BikeFigures(benchmark::State& state) {
    const bikes::BikeDef& def = bikes::kBikes[size_t(state.range(0))];
    for (auto _ : state) {
        TestRoad road(def);
        Motorbike& m = *road.motorbike;
        road.throttle->press(1);
        int steps = 0;
        float reachedAt = 0;
        while (steps < 50 * 60) {
            road.world.runFrame();
            ++steps;
            if (reachedAt == 0 && m.speed >= 0.98f * m.topSpeed) reachedAt = float(steps) / 50;
        }
        float top = m.speed;
        road.throttle->release(1);
        road.brake->press(1);
        float from = road.bike.position().z;
        while (m.speed > 0.01f) road.world.runFrame();
        float stopping = road.bike.position().z - from;
        road.brake->release(1);

        TestRoad turn(def);
        Motorbike& t = *turn.motorbike;
        turn.throttle->press(1);
        while (t.speed < 15) turn.world.runFrame();
        turn.throttle->release(1);
        turn.right->press(1);
        for (int i = 0; i < 100; ++i) turn.world.runFrame();
        float yaw = std::abs(turn.bike.get<engine::RigidBody>()->angularVelocity.y);

        state.counters["top_m_s"] = top;
        state.counters["to_top_s"] = reachedAt;
        state.counters["braking_m"] = stopping;
        state.counters["radius_15_m"] = t.speed / yaw;
    }
}
BENCHMARK(BM_BikeFigures)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
