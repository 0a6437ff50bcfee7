// Frame cost of the level scenes, headless: the whole engine frame with every behaviour,
// with and without the physics simulation and the built-in rider; a whole career level; a
// scene switch; a store commit.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/Riders.h"
#include "app/Session.h"
#include "bench/BenchSession.h"
#include "career/Gamecontroller.h"

namespace {

/// A game in a save folder of its own, launched straight into one scene at 50 fps.
struct Game : BenchSession {
    Game(const std::string& scene, bool physics, bool rider) : BenchSession("pillion-bench") {
        engine::World& w = session->world;
        if (!physics) w.setPhysicsStepHook({});
        session->launch(scene);
        if (auto mode = app::Rider::forScene(scene); rider && mode) {
            rider_ = std::make_unique<app::Rider>(*mode);
            hands_ = std::make_unique<app::DirectHands>(w);
        }
    }
    /// One frame, the built-in rider acting on the screen before it.
    void frame() {
        if (rider_) rider_->act(world(), *hands_);
        world().runFrame();
    }
    std::unique_ptr<app::Rider> rider_;
    std::unique_ptr<app::DirectHands> hands_;
};

/// Frames 100 to 1100 of a fresh launch, over and over: the steady play after the first
/// second and before a level could end.
void frameOf(benchmark::State& state, const char* scene, bool physics, bool rider) {
    auto game = std::make_unique<Game>(scene, physics, rider);
    int frame = 0;
    for (auto _ : state) {
        if (frame == 0 || frame >= 1100) {
            state.PauseTiming();
            game.reset();
            game = std::make_unique<Game>(scene, physics, rider);
            for (frame = 0; frame < 100; ++frame) game->frame();
            state.ResumeTiming();
        }
        game->frame();
        ++frame;
    }
    state.counters["objects"] = double(game->world().objectCount());
}

#define PILLION_FRAME_BENCH(Scene)                          \
    void BM_##Scene##_PhysicsOff(benchmark::State& s) {     \
        frameOf(s, #Scene, false, false);                   \
    }                                                       \
    void BM_##Scene##_PhysicsOn(benchmark::State& s) {      \
        frameOf(s, #Scene, true, false);                    \
    }                                                       \
    void BM_##Scene##_PhysicsOnRider(benchmark::State& s) { \
        frameOf(s, #Scene, true, true);                     \
    }                                                       \
    BENCHMARK(BM_##Scene##_PhysicsOff);                     \
    BENCHMARK(BM_##Scene##_PhysicsOn);                      \
    BENCHMARK(BM_##Scene##_PhysicsOnRider);

PILLION_FRAME_BENCH(GamePlay)
PILLION_FRAME_BENCH(StuntMode)
PILLION_FRAME_BENCH(RaceMode)

/// Career level 0 from its scene's launch to the complete panel, ridden by the built-in
/// rider with physics on; `realtime` is seconds of play per second of wall time.
void BM_CareerLevel0Whole(benchmark::State& state) {
    double played = 0, wall = 0;
    int64_t frames = 0;
    bool complete = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>("GamePlay", true, true);
        engine::World& w = game->world();
        engine::GameObject panel;
        if (auto* c = Gamecontroller::instance.get()) panel = c->levelComplete;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        int64_t start = w.frameCount();
        complete = false;
        for (int i = 0; i < 400 * 50 && !complete; ++i) {
            game->frame();
            complete = panel.exists() && panel.activeSelf();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += w.frameCount() - start;
        played += double(w.frameCount() - start) / w.fps();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["realtime"] = wall > 0 ? played / wall : 0;
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["complete"] = complete ? 1 : 0;
}
BENCHMARK(BM_CareerLevel0Whole)->Unit(benchmark::kMillisecond);

/// A load at once and the frame that switches to it.
void BM_SceneSwitch(benchmark::State& state) {
    Game game("GamePlay", true, false);
    for (auto _ : state) {
        game.world().loadScene("GamePlay");
        game.world().runFrame();
    }
}
BENCHMARK(BM_SceneSwitch)->Unit(benchmark::kMicrosecond);

/// One write to the store, committed durably.
void BM_StoreCommit(benchmark::State& state) {
    Game game("GamePlay", false, false);
    int i = 0;
    for (auto _ : state) game.session->store().setInt("bench", ++i);
}
BENCHMARK(BM_StoreCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
