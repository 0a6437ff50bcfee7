#include "app/Play.h"

#include <fstream>
#include <ostream>

#include "app/Recorder.h"
#include "app/Session.h"
#ifdef PILLION_HAS_WINDOW
#include "client/Client.h"
#endif

namespace app {

using namespace engine;

bool sceneInBuild(const std::string& scene, std::string* problem) {
    World world;
    scenes::registerScenes(world.scenes());
    if (world.scenes().find(scene)) return true;
    std::string names;
    for (const auto& s : world.scenes().all()) names += (names.empty() ? "" : ", ") + s.name;
    *problem = "no scene named " + scene + " in the build (the scenes are " + names + ")";
    return false;
}

bool canPlayInWindow() {
#ifdef PILLION_HAS_WINDOW
    return client::windowAvailable();
#else
    return false;
#endif
}

namespace {
/// Seconds between two full-screen ads, and before the first after the app starts.
constexpr double kAdCapInterval = 45;
constexpr double kAdCapStart = 60;
}  // namespace

int playInWindow(const DemoOptions& options, std::ostream& out, std::ostream& err) {
#ifndef PILLION_HAS_WINDOW
    (void)options;
    (void)out;
    err << "pillion: this build has no window client\n";
    return 1;
#else
    std::unique_ptr<Session> session = Session::open(options, out, err);
    if (!session) return 1;
    World& world = session->world;
    session->adSettings.autoClose = false;  // the player closes the test ads
    // Full-screen ads paced as a published game's mediation account paces them.
    if (!options.adsUncapped) {
        session->adSettings.capInterval = kAdCapInterval;
        session->adSettings.capStart = kAdCapStart;
    }
    SimulatedAdNetwork& network = session->network();
    HeadlessApp& appServices = session->app();

    client::AdOverlay overlay;
    overlay.showing = [&]() -> std::string {
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
            if (network.showing(f)) return toString(f);
        return {};
    };
    std::unique_ptr<Recorder> recorder;
    overlay.close = [&] {
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
            if (network.showing(f)) {
                if (recorder && f == AdFormat::Rewarded) recorder->line("sdk reward");
                if (recorder) recorder->line(std::string("sdk close ") + toString(f));
                if (f == AdFormat::Rewarded) network.grantReward();
                network.close(f);
            }
    };
    overlay.bannerVisible = [&] { return network.viewVisible(AdFormat::Banner); };
    overlay.mrecVisible = [&] { return network.viewVisible(AdFormat::Mrec); };

    client::ClientOptions window;
    window.maxFrames = options.frames;
    window.screenshot = options.screenshot;
    window.reportFps = options.reportFps;
    window.ride = options.ride;
    if (options.windowWidth > 0) {
        window.width = options.windowWidth;
        window.height = options.windowHeight;
    }
    window.fullscreen = options.fullscreen;
    window.quitRequested = [&] { return appServices.quitRequested(); };
    appServices.onVibrate = [](int milliseconds) { client::vibrate(milliseconds); };
    out << "Pillion: save folder " << session->folder().string() << "\n";
    auto launch = [&] {
        // The client runs whole 1/50 s frames; the launch sees that rate as the replay will.
        world.setFps(50);
        std::vector<std::string> opening =
            launchLines(session->store(), world.fps(), options.firstScene, true,
                        session->adSettings.capInterval, session->adSettings.capStart);
        session->launch(options.firstScene);
        if (!options.record.empty()) recorder = std::make_unique<Recorder>(world, opening);
    };
    int status = client::runWindow(world, window, overlay, launch, err);
    if (recorder) {
        for (const std::string& line : reachedState(world)) recorder->line(line);
        std::ofstream file(options.record);
        file << "# A window session, as its player played it.\n" << recorder->text();
        file.close();
        if (!file) {
            err << "pillion: cannot write " << options.record << "\n";
            status = 1;
        } else if (!recorder->complete()) {
            err << "pillion: some of the session's input had no name a script can use; the "
                   "recording leaves it out\n";
        }
    }
    return session->finish(status, err);
#endif
}

}  // namespace app
