#include "app/Autoplay.h"

#include <ostream>
#include <sstream>

#include "app/Riders.h"
#include "app/Session.h"
#include "career/Gamecontroller.h"
#include "race/RaceController.h"
#include "stunt/StuntController.h"

namespace app {

using namespace engine;

namespace {

struct Mode {
    const char* name;
    const char* button;  // the mode selection's operation
    const char* scene;   // the level scene
    int levels;
};
constexpr Mode kModes[] = {
    {"career", "CareerMode", "GamePlay", 6},
    {"stunt", "StuntMode", "StuntMode", 6},
    {"race", "RaceMode", "RaceMode", 6},
};

/// The running level's end panels.
std::pair<GameObject, GameObject> panels(const std::string& scene) {
    if (scene == "GamePlay")
        if (auto* c = Gamecontroller::instance.get()) return {c->levelComplete, c->levelFailed};
    if (scene == "StuntMode")
        if (auto* c = StuntController::instance.get()) return {c->levelComplete, c->levelFailed};
    if (scene == "RaceMode")
        if (auto* c = RaceController::instance.get()) return {c->levelComplete, c->levelFailed};
    return {};
}

}  // namespace

int runAutoplay(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    std::ostringstream quiet;  // the trace of eighteen levels is too long to read
    std::unique_ptr<Session> session = Session::open(options, quiet, err);
    if (!session) return 1;
    World& world = session->world;
    session->launch("Splash");
    out << "Pillion autoplay (headless): a built-in rider plays every level of every mode.\n";

    int completed = 0, played = 0;
    seconds(world, 8.5);
    if (!tap(world, "Play")) return err << "pillion: no Play button on the main menu\n", 1;
    seconds(world, 3.5);
    if (!tap(world, "Play")) return err << "pillion: no Play button on the bike selection\n", 1;
    seconds(world, 5.5);
    for (const Mode& mode : kModes) {
        if (!tap(world, mode.button)) {
            err << "pillion: no " << mode.name << " button on the mode selection\n";
            return 1;
        }
        seconds(world, 3.5);
        for (int level = 0; level < mode.levels; ++level) {
            // Riding on is pointless once the progress it makes can no longer be kept.
            if (session->saveFailed()) return session->finish(1, err);
            if (!tap(world, "PlayLevel", level)) {
                out << mode.name << " level " << level << ": locked\n";
                break;
            }
            seconds(world, 3.5);
            if (tap(world, "difficultybtn")) seconds(world, 3.5);
            if (world.activeSceneName() != mode.scene) {
                out << mode.name << " level " << level << ": did not start\n";
                break;
            }
            ++played;
            addRider(world, mode.scene);
            tap(world, "mobilebutton");
            auto [complete, failed] = panels(mode.scene);
            bool won = false;
            for (int frame = 0; frame < 400 * 60; ++frame) {
                world.runFrame();
                if (tap(world, "timeresume")) continue;  // an instruction panel's OK
                if (complete.exists() && complete.activeSelf()) {
                    won = true;
                    break;
                }
                if (failed.exists() && failed.activeSelf()) break;
            }
            out << mode.name << " level " << level << ": " << (won ? "complete" : "failed")
                << " after " << int(world.realTime()) << " s of play\n";
            if (!won) {
                tap(world, "Home");
                seconds(world, 1);
                return err << "pillion: the built-in rider failed " << mode.name << " level "
                           << level << "\n",
                       1;
            }
            ++completed;
            tap(world, "next");
            seconds(world, 1);
        }
        tap(world, "levelback");
        seconds(world, 1);
    }
    out << completed << " of " << played << " levels complete\n";
    return session->finish(completed == played && played == 18 ? 0 : 1, err);
}

}  // namespace app
