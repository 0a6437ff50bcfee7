// The cost of a frame that writes the key-value store: a frame whose writes change nothing
// commits nothing; a frame that changes a value commits once, whatever the number of keys
// its callbacks write. The counters give commits and fsyncs per frame (a commit flushes
// the new file and the folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/KeyValueStore.h"
#include "platform/World.h"

namespace {

/// Writes its keys every frame, as a menu writes its settings.
struct Writer final : public engine::Behaviour {
    PILLION_BEHAVIOUR(Writer)
public:
    bool change = false;
    int keys = 1;
    int round = 0;
    void update() override {
        if (change) ++round;
        for (int k = 0; k < keys; ++k) runtime().store().setInt("key" + std::to_string(k), round);
    }
};

void storeFrame(benchmark::State& state, bool change, int keys) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("pillion-store-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::string failure;
    auto store = engine::KeyValueStore::open(folder, {}, &failure);
    if (!store) return state.SkipWithError(failure.c_str());
    {
        engine::World world;
        world.setServices({store.get(), nullptr, nullptr});
        engine::GameObject object = world.createObject("writer");
        Writer& writer = world.addComponent<Writer>(object);
        writer.change = change;
        writer.keys = keys;
        world.runFrame();
        const auto before = store->commitCount();
        for (auto _ : state) world.runFrame();
        const double commits = double(store->commitCount() - before);
        state.counters["commits/frame"] = commits / double(state.iterations());
        state.counters["fsyncs/frame"] = 2 * commits / double(state.iterations());
    }
    store.reset();
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(storeFrame, unchanged_value, false, 1);
BENCHMARK_CAPTURE(storeFrame, one_changed_key, true, 1);
BENCHMARK_CAPTURE(storeFrame, two_changed_keys, true, 2);

}  // namespace
