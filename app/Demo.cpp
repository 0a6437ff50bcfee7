/*
 * Plays one career level from the splash screen to its end panel by tapping the buttons a player
 * would, then prints the result and the saved progress. The session must open first, and each
 * screen gets a fixed wait before its button is tapped; a missing button ends the run with 1.
 * Losing the level is not an error: the result is only printed, and the exit code comes from the
 * session's finish.
 */
#include "app/Demo.h"

#include <cmath>
#include <ostream>

#include "app/Riders.h"
#include "app/Session.h"
#include "career/Gamecontroller.h"
#include "progress/Gamemanager.h"

namespace app {

using namespace engine;

int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    out << "Pillion is running headless (no window here): a built-in rider goes from the splash "
           "screen through the menus into a career level and rides its mission. The game's "
           "trace follows."
        << std::endl;
    std::unique_ptr<Session> session = Session::open(options, out, err);
    if (!session) return 1;
    World& world = session->world;
    KeyValueStore* store = &session->store();
    world.setFps(50);
    session->launch("Splash");

    auto fail = [&](const std::string& what) {
        err << "pillion: the built-in rider is stuck: " << what << " (scene "
            << world.activeSceneName() << ")\n";
        return 1;
    };
    seconds(world, 8.5);
    if (!tap(world, "Play")) return fail("no Play button on the main menu");
    seconds(world, 3.5);
    if (!tap(world, "Play")) return fail("no Play button on the bike selection");
    seconds(world, 5.5);
    if (!tap(world, "CareerMode")) return fail("no career button");
    seconds(world, 3.5);
    // The stored number counts levels from 1 and the buttons count from 0: 3 taps button 2, a
    // store without the key taps button 0, and anything above 6 stays at button 5.
    int level = std::clamp(minusOne(store->getInt("UnlockedLevel", 1)), 0, 5);
    if (!tap(world, "PlayLevel", level))
        return fail("no button for level " + std::to_string(level));
    seconds(world, 3.5);
    if (!tap(world, "difficultybtn")) return fail("no difficulty button");
    seconds(world, 3.5);

    Gamecontroller* gc = Gamecontroller::instance.get();
    if (!gc) return fail("the career level did not start");
    // The rider taps the phone and any instruction's OK itself, and rides on what the HUD
    // shows.
    Rider rider(Rider::Mode::Career);
    DirectHands hands(world);
    // At 50 frames a second this allows 20000 frames, or 400 seconds of riding. A ride still going
    // then has no complete panel and is reported as failed.
    for (int i = 0; i < 400 * 50; ++i) {
        rider.act(world, hands);
        world.runFrame();
        if (gc->levelComplete.activeSelf() || gc->levelFailed.activeSelf()) break;
    }
    seconds(world, 1);
    bool won = gc->levelComplete.activeSelf();
    out << "career level " << level << (won ? " complete" : " failed") << ", timer "
        << gc->timerTxT->text << "\n";
    if (won)
        tap(world, "next");
    else
        tap(world, "restart");
    // Gives the tapped button time to act before the store is read.
    seconds(world, 1);
    // Only what the folder holds: values the store could not write there are no progress.
    if (session->saveFailed())
        out << "save folder " << session->folder().string()
            << ": the progress could not be saved there (" << store->saveFailure() << ")\n";
    else
        out << "save folder " << session->folder().string() << ": Selectedlevel "
            << store->getInt("Selectedlevel", 0) << ", UnlockedLevel "
            << store->getInt("UnlockedLevel", 1) << "\n";
    return session->finish(0, err);
}

}  // namespace app
