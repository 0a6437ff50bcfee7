#pragma once
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameWorld.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "scenes/Scenes.h"

/// A small game for unit tests: a world with a key-value store in its own temporary
/// folder, the simulated ad network and headless app services, and the game's scenes.
class TestWorld {
public:
    TestWorld() {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("pillion-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder_);
        store_ = engine::KeyValueStore::open(folder_, {}, nullptr);
        world_ = std::make_unique<engine::World>();
        app::setUpGameWorld(*world_, store_.get(), online, adSettings, services_);
    }
    ~TestWorld() {
        world_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    engine::World& world() { return *world_; }
    engine::KeyValueStore& store() { return *store_; }
    engine::SimulatedAdNetwork& ads() { return *services_.ads; }
    engine::Trace& trace() { return world_->trace(); }

    /// Launches with the launch objects (progress store, ad service, SDK start-up).
    void launch(const std::string& scene) { app::launchGame(*world_, {}, scene); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->runFrame();
    }
    void seconds(double s) { frames(int(s * world_->fps() + 0.5)); }
    /// True when some trace line equals `line`.
    bool traced(const std::string& line) const {
        for (const auto& l : world_->trace().lines())
            if (l == line) return true;
        return false;
    }
    int tracedCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : world_->trace().lines())
            if (l == line) ++n;
        return n;
    }

    bool online = true;
    engine::SimulatedAdSettings adSettings;

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::World> world_;
    app::HeadlessServices services_;
};
