#include "app/Play.h"

#include <ostream>

#include "app/Session.h"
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
    std::unique_ptr<Session> session = Session::open(options, out, err);
    if (!session) return 1;
    World& world = session->world;
    session->adSettings.autoClose = false;  // the player closes the test ads
    SimulatedAdNetwork& network = session->network();
    HeadlessApp& appServices = session->app();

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
    window.reportFps = options.reportFps;
    window.ride = options.ride;
    window.quitRequested = [&] { return appServices.quitRequested(); };
    out << "Pillion: save folder " << session->folder().string() << "\n";
    const int status = client::runWindow(
        world, window, overlay, [&] { session->launch(options.firstScene); }, err);
    return session->finish(status, err);
#endif
}

}  // namespace app
