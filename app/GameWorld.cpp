/*
 * Wires a world to its headless services and starts the game in it; setUpGameWorld comes before
 * launchGame, because it registers the scenes.
 */
#include "app/GameWorld.h"

#include "app/RideReplays.h"

namespace app {

using namespace engine;

void HeadlessServices::plug(World& world, KeyValueStore* store, SimulatedAdSettings& settings) {
    FrameClock clock{[&world] { return world.currentFrame(); }, [&world] { return world.fps(); }};
    ads = std::make_unique<SimulatedAdNetwork>(world.trace(), clock, settings);
    // The previous network has just been destroyed, so the world needs the new pointer before it
    // runs on.
    setStore(world, store);
}

void HeadlessServices::setStore(World& world, KeyValueStore* store) {
    if (!rides) rides = makeRideRunner();
    world.setServices({store, ads.get(), app.get(), rides.get()});
}

void setUpGameWorld(World& world, KeyValueStore* store, const bool& online,
                    SimulatedAdSettings& adSettings, HeadlessServices& services) {
    services.app = std::make_unique<HeadlessApp>(world.trace(), online);
    services.plug(world, store, adSettings);
    scenes::registerScenes(world.scenes());
}

void launchGame(World& world, const scenes::AdSettings& ads, const std::string& firstScene) {
    // Captures the settings by value, so the callback does not depend on the caller's object.
    world.launch([ads](World& w) { scenes::makeLaunchObjects(w, ads); }, firstScene);
}

}  // namespace app
