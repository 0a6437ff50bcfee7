#include "app/Play.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>

#include "app/Recorder.h"
#include "app/RideReplays.h"
#include "app/Session.h"
#include "app/Watch.h"
#include "ride/RideFile.h"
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

/// Replays shown in the window in place of the game: a playback of the ride in a world of
/// its own, with its own statics while it runs (the live game's are back between its
/// frames, so the live game never sees the replay's, whatever reaches it meanwhile). The
/// ghosts' tracks are replayed headless as everywhere.
class ScreenReplays final : public engine::RideRunner {
public:
    bool run(std::string_view script, const std::function<void(World&)>& watch,
             std::string* problem) override {
        return headless_->run(script, watch, problem);
    }
    bool show(std::string_view script, std::string* problem) override {
        if (playback_) {
            if (problem) *problem = "a replay is already on screen";
            return false;
        }
        playback_ = std::make_unique<Playback>();
        replayStatics_ = engine::StaticsSnapshot();
        ended_ = false;
        linger_ = kLinger;
        bool opened = withReplayStatics([&] { return playback_->open(script, problem); });
        if (!opened) playback_.reset();
        return opened;
    }
    World* shown() { return playback_ ? &playback_->world() : nullptr; }
    /// One frame of the replay; false (and the replay gone) once it is over. Its end stays
    /// on screen for a moment, as it stood, before the game is back.
    bool frame() {
        if (!playback_) return false;
        std::string problem;
        if (!ended_ && withReplayStatics([&] { return playback_->frame(&problem); })) return true;
        if (!ended_ && !problem.empty())
            std::cerr << "pillion: the replay stopped: " << problem << "\n";
        ended_ = true;
        if (linger_-- > 0) return true;
        skip();
        return false;
    }
    void skip() {
        withReplayStatics([&] {
            playback_.reset();
            return true;
        });
    }

private:
    template <class F>
    bool withReplayStatics(F&& f) {
        engine::SetAsideStatics live;
        replayStatics_.restore();
        bool result = f();
        replayStatics_ = engine::StaticsSnapshot::take();
        return result;
    }
    /// Frames the replay's end stays on screen (two seconds).
    static constexpr int kLinger = 100;
    std::unique_ptr<engine::RideRunner> headless_ = makeRideRunner();
    std::unique_ptr<Playback> playback_;
    bool ended_ = false;
    int linger_ = 0;
    engine::StaticsSnapshot replayStatics_;
};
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
    overlay.viewVisible = [&](AdFormat f) { return network.viewVisible(f); };

    // The end panels' REPLAY plays the ride just made in the window, in a world of its own.
    ScreenReplays replays;
    world.setRideRunner(&replays);

    client::ClientOptions window;
    window.playback = [&] { return replays.shown(); };
    window.playbackFrame = [&] { return replays.frame(); };
    window.skipPlayback = [&] { replays.skip(); };
    window.maxFrames = options.frames;
    window.screenshot = options.screenshot;
    window.reportFps = options.reportFps;
    window.ride = options.ride;
    window.frameByFrame = options.frameByFrame;
    if (options.windowWidth > 0) {
        window.width = options.windowWidth;
        window.height = options.windowHeight;
    }
    window.fullscreen = options.fullscreen;
    window.quitRequested = [&] { return appServices.quitRequested(); };
    appServices.onVibrate = [](int milliseconds) { client::vibrate(milliseconds); };
    if (client::canShare())
        appServices.onShare = [](const std::string& ride) { client::share(ride); };
    out << "Pillion: save folder " << session->folder().string() << "\n";
    auto launch = [&] {
        // The client runs whole 1/50 s frames; the launch sees that rate as the replay will.
        world.setFps(50);
        std::vector<std::string> opening =
            launchLines(session->store(), world.fps(), options.firstScene, true,
                        session->adSettings.capInterval, session->adSettings.capStart);
        session->launch(options.firstScene);
        if (!options.record.empty()) recorder = std::make_unique<Recorder>(world, opening);
        // A ride handed on (the browser's shared link) plays first, as a replay would.
        if (!options.replay.empty()) {
            std::string problem;
            std::optional<RideFile> ride = readRide(options.replay, &problem);
            if (!ride || !replays.show(ride->script, &problem))
                err << "pillion: the shared ride does not play: " << problem << "\n";
            else
                out << "Pillion: playing the shared ride of " << ride->mode << " level "
                    << ride->level << "\n";
        }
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
    world.setRideRunner(nullptr);
    return session->finish(status, err);
#endif
}

int watchInWindow(const RideFile& ride, const WindowWatch& options, std::ostream& out,
                  std::ostream& err) {
#ifndef PILLION_HAS_WINDOW
    (void)ride;
    (void)options;
    (void)out;
    err << "pillion: this build has no window client\n";
    return 1;
#else
    Playback playback;
    std::string problem;
    bool over = false;
    client::AdOverlay overlay;  // the ride's own ads close by themselves
    overlay.showing = [] { return std::string(); };
    overlay.close = [] {};
    overlay.viewVisible = [](AdFormat) { return false; };
    client::ClientOptions window;
    window.maxFrames = options.frames;
    window.screenshot = options.screenshot;
    window.playbackCaption = "A KEPT RIDE - TAP TO SKIP TO ITS END";
    window.playback = [&] { return &playback.world(); };
    // After its last line the ride's world goes on as it stood (its end panel shown).
    window.playbackFrame = [&] {
        if (!over && playback.frame(&problem)) return true;
        if (!over && !problem.empty())
            err << "pillion watch: the ride stopped: " << problem << "\n";
        over = true;
        playback.world().runFrame();
        return true;
    };
    window.skipPlayback = [&] {
        while (!over && playback.frame(&problem)) {
        }
        over = true;
    };
    out << "Pillion: watching " << ride.mode << " level " << ride.level << "\n";
    auto launch = [&] {
        if (!playback.open(ride.script, &problem)) {
            err << "pillion watch: the ride does not start: " << problem << "\n";
            over = true;
        }
    };
    return client::runWindow(playback.world(), window, overlay, launch, err);
#endif
}

}  // namespace app
