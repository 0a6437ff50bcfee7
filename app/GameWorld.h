#pragma once
#include <memory>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/RideRunner.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "scenes/Scenes.h"

namespace app {

/// The services a game's world runs on without a window: the app services and the
/// simulated ad network. Kept by whoever owns the world, for as long as the world.
struct HeadlessServices {
    std::unique_ptr<engine::HeadlessApp> app;
    std::unique_ptr<engine::SimulatedAdNetwork> ads;
    /// Re-runs kept rides for the ghosts, each in a world of its own.
    std::unique_ptr<engine::RideRunner> rides;

    /// A fresh ad network at `settings` on the world's frame clock (every start of the app
    /// starts one), and the world's services: `store` (may be null while none is open), the
    /// network and the app services.
    void plug(engine::World& world, engine::KeyValueStore* store,
              engine::SimulatedAdSettings& settings);
    /// The world's services with another store and the same network.
    void setStore(engine::World& world, engine::KeyValueStore* store);
};

/// Sets up a world for the game, the one way every program and test does: the headless app
/// services (internet reachable while `online` holds), the simulated ad network, the store,
/// and the game's scenes by name and build index. `online` and `adSettings` are read for as
/// long as the world runs.
void setUpGameWorld(engine::World& world, engine::KeyValueStore* store, const bool& online,
                    engine::SimulatedAdSettings& adSettings, HeadlessServices& services);

/// Starts the game in `world`: the launch objects (progress store, ad service with `ads`,
/// SDK start-up), then `firstScene`.
void launchGame(engine::World& world, const scenes::AdSettings& ads, const std::string& firstScene);

}  // namespace app
