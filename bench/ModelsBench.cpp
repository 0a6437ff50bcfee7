// What the window client builds before its first frame, beside the window's opening: every
// model a level scene shows, from nothing (a fresh view of a freshly launched scene).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSession.h"
#include "client/SceneView.h"

namespace {

void modelsOf(benchmark::State& state, const char* scene) {
    BenchSession game("pillion-models-bench");
    game.session->launch(scene);
    size_t vertices = 0, indices = 0;
    for (auto _ : state) {
        client::SceneView view;
        std::vector<client::Vertex> geometry;
        std::vector<uint32_t> triangles;
        view.sync(game.world(), geometry, triangles);
        vertices = geometry.size();
        indices = triangles.size();
        benchmark::DoNotOptimize(geometry.data());
    }
    state.counters["vertices"] = double(vertices);
    state.counters["triangles"] = double(indices / 3);
}

void BM_Models_GamePlay(benchmark::State& s) {
    modelsOf(s, "GamePlay");
}
void BM_Models_StuntMode(benchmark::State& s) {
    modelsOf(s, "StuntMode");
}
void BM_Models_RaceMode(benchmark::State& s) {
    modelsOf(s, "RaceMode");
}
BENCHMARK(BM_Models_GamePlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Models_StuntMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Models_RaceMode)->Unit(benchmark::kMillisecond);

}  // namespace
