// What the kept rides cost: a level frame with the ghost of a kept ride riding along (against
// the same frame without, BM_<Scene>_PhysicsOn), the level start that replays the kept ride
// into the ghost's track, and keeping a best ride (its file committed).
#include <benchmark/benchmark.h>

#include "bench/BenchSession.h"
#include "ride/Ghost.h"
#include "ride/RideFile.h"

namespace {

/// A kept ride of `scene`'s level 0: the throttle held for `frames` frames.
std::string keptRide(const std::string& scene, int frames) {
    RideFile ride;
    ride.mode = std::string(modeOfScene(scene));
    ride.complete = true;
    ride.time = frames * 0.02;
    ride.script = "fps 50\nphysics on\nstart " + scene +
                  "\npointer down /Canvas/PlayerUI/Accelerate\nframe " + std::to_string(frames) +
                  "\n";
    return ride.text();
}

/// A game whose save folder keeps a ride of the level, launched into its scene.
struct GhostGame : BenchSession {
    GhostGame(const std::string& scene, int frames) : BenchSession("pillion-bench-ghost") {
        session->store().writeFile(RideFile::fileName(modeOfScene(scene), 0),
                                   keptRide(scene, frames));
        session->launch(scene);
    }
};

/// Frames 100 to 1100 with the ghost riding, over and over.
void ghostFrame(benchmark::State& state, const char* scene) {
    std::unique_ptr<GhostGame> game;
    int frame = 0;
    for (auto _ : state) {
        if (!game || frame >= 1100) {
            state.PauseTiming();
            game.reset();
            game = std::make_unique<GhostGame>(scene, 1500);
            for (frame = 0; frame < 100; ++frame) game->world().runFrame();
            state.ResumeTiming();
        }
        game->world().runFrame();
        ++frame;
    }
    auto ghosts = game->world().behavioursOfType("Ghost");
    if (ghosts.empty() || !static_cast<Ghost*>(ghosts.front())->shown)
        state.SkipWithError("no ghost rode");
}
void BM_StuntMode_PhysicsOnGhost(benchmark::State& s) {
    ghostFrame(s, "StuntMode");
}
void BM_RaceMode_PhysicsOnGhost(benchmark::State& s) {
    ghostFrame(s, "RaceMode");
}
BENCHMARK(BM_StuntMode_PhysicsOnGhost);
BENCHMARK(BM_RaceMode_PhysicsOnGhost);

/// The first frame of a race whose kept ride lasts six minutes (18,000 frames, as long as
/// race level 5's): the ghost's track replayed as the level starts.
void BM_RaceStartWithASixMinuteGhost(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<GhostGame>("RaceMode", 18000);
        state.ResumeTiming();
        game->world().runFrame();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RaceStartWithASixMinuteGhost)->Unit(benchmark::kMillisecond);

/// Keeping a best ride: its file (race level 5's size) committed to the save folder.
void BM_KeepABestRide(benchmark::State& state) {
    BenchSession game("pillion-bench-keep");
    std::string ride = keptRide("RaceMode", 1);
    while (ride.size() < 72 * 1024) ride += "pointer up /Canvas/PlayerUI/Accelerate\nframe 17\n";
    for (auto _ : state) game.session->store().writeFile("ride-race-5.scn", ride);
}
BENCHMARK(BM_KeepABestRide)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
