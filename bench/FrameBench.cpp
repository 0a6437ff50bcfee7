// Frame cost of the heaviest scenes, headless: the whole engine frame with every behaviour.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "scenes/Scenes.h"

namespace {

struct Game {
    explicit Game(const char* scene) {
        folder = std::filesystem::temp_directory_path() /
                 ("pillion-bench-" + std::to_string(::getpid()));
        store = engine::KeyValueStore::open(folder, {}, nullptr);
        world = std::make_unique<engine::World>();
        world->trace().setKeepLines(false);
        app = std::make_unique<engine::HeadlessApp>(world->trace(), online);
        ads = std::make_unique<engine::SimulatedAdNetwork>(
            world->trace(),
            engine::FrameClock{[this] { return world->currentFrame(); },
                               [this] { return world->fps(); }},
            settings);
        world->setServices({store.get(), ads.get(), app.get()});
        scenes::registerScenes(world->scenes());
        world->launch([](engine::World& w) { scenes::makeLaunchObjects(w, {}); }, scene);
    }
    ~Game() {
        world.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
    bool online = true;
    engine::SimulatedAdSettings settings;
    std::filesystem::path folder;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::HeadlessApp> app;
    std::unique_ptr<engine::SimulatedAdNetwork> ads;
};

void frameOf(benchmark::State& state, const char* scene) {
    Game game(scene);
    for (auto _ : state) game.world->runFrame();
    state.counters["objects"] = double(game.world->objectCount());
}

void BM_GamePlayFrame(benchmark::State& state) {
    frameOf(state, "GamePlay");
}
void BM_StuntModeFrame(benchmark::State& state) {
    frameOf(state, "StuntMode");
}
void BM_RaceModeFrame(benchmark::State& state) {
    frameOf(state, "RaceMode");
}

void BM_SceneLoad(benchmark::State& state) {
    Game game("GamePlay");
    for (auto _ : state) {
        game.world->loadScene("GamePlay");
        game.world->runFrame();
    }
}

}  // namespace

BENCHMARK(BM_GamePlayFrame);
BENCHMARK(BM_StuntModeFrame);
BENCHMARK(BM_RaceModeFrame);
BENCHMARK(BM_SceneLoad);
