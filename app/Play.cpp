#include "app/Play.h"

#include <ostream>

#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "platform/physics/PhysicsSimulation.h"
#include "scenes/Scenes.h"
#ifdef PILLION_HAS_WINDOW
#include "client/Client.h"
#endif

namespace app {

using namespace engine;

bool canPlayInWindow() {
#ifdef PILLION_HAS_WINDOW
    return client::windowAvailable();
#else
    return false;
#endif
}

int playInWindow(const DemoOptions& options, std::ostream& out, std::ostream& err) {
#ifndef PILLION_HAS_WINDOW
    (void)options;
    (void)out;
    err << "pillion: this build has no window client\n";
    return 1;
#else
    std::optional<std::filesystem::path> override;
    if (options.dataDir) override = *options.dataDir;
    std::filesystem::path folder = defaultSaveFolder(override);
    std::string failure;
    auto lock = SaveFolderLock::acquire(folder, &failure);
    if (!lock) {
        err << "pillion: " << failure << "\n";
        return 1;
    }
    scenes::AdSettings ads;
    if (options.adSettings) {
        std::string problems;
        ads = scenes::loadAdSettings(*options.adSettings, &problems);
        if (!problems.empty()) err << problems;
    }
    World world;
    world.trace().setKeepLines(false);
    world.trace().setListener([&](std::string_view line) { out << line << std::endl; });
    auto store = KeyValueStore::open(folder, [&](std::string_view l) { world.logError(l); }, &failure);
    if (!store) {
        err << "pillion: cannot use the save folder " << folder << ": " << failure << "\n";
        return 1;
    }
    bool online = true;
    HeadlessApp appServices(world.trace(), online);
    SimulatedAdSettings adSettings;
    adSettings.autoClose = false;  // the player closes the test ads
    SimulatedAdNetwork network(world.trace(), {[&] { return world.currentFrame(); }, [&] { return world.fps(); }},
                               adSettings);
    world.setServices({store.get(), &network, &appServices});
    scenes::registerScenes(world.scenes());
    PhysicsSimulation physics;
    physics.attach(world);

    client::AdOverlay overlay;
    overlay.showing = [&]() -> std::string {
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
            if (network.showing(f)) return toString(f);
        return {};
    };
    overlay.close = [&] {
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
            if (network.showing(f)) {
                if (f == AdFormat::Rewarded) network.grantReward();
                network.close(f);
            }
    };
    overlay.bannerVisible = [&] { return network.viewVisible(AdFormat::Banner); };
    overlay.mrecVisible = [&] { return network.viewVisible(AdFormat::Mrec); };

    client::ClientOptions window;
    window.maxFrames = options.frames;
    window.screenshot = options.screenshot;
    window.quitRequested = [&] { return appServices.quitRequested(); };
    out << "Pillion: save folder " << folder.string() << "\n";
    return client::runWindow(world, window, overlay,
                             [&] { world.launch([&](World& w) { scenes::makeLaunchObjects(w, ads); }, options.firstScene); },
                             err);
#endif
}

}  // namespace app
