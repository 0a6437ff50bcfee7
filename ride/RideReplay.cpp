/*
 * Hands the ended ride from RideKeeper to the world's ride runner or to the device's sharing.
 * Replay() passes on the script alone and accepts failed rides too; Share() passes the whole ride
 * file and wants a completed one.
 */
#include "ride/RideReplay.h"

#include "platform/RideRunner.h"
#include "platform/World.h"
#include "ride/RideKeeper.h"

void RideReplay::Replay() {
    RideKeeper* keeper = RideKeeper::instance.get();
    engine::World* w = world();
    engine::RideRunner* runner = w ? w->rideRunner() : nullptr;
    // Reset first, so an early return never leaves an older replay's success standing.
    lastReplayed = false;
    if (!keeper || !keeper->lastRideEnded()) {
        problem = "no ride has ended to replay";
        return;
    }
    if (!runner) {
        problem = "rides cannot be replayed here";
        return;
    }
    ++replays;
    // Cleared so that a reason left by an earlier try does not outlive it; the runner is given the
    // same string to fill.
    problem.clear();
    lastReplayed = runner->show(keeper->lastRide().script, &problem);
    if (!lastReplayed) logError("Replay: the ride does not replay: " + problem);
}

void RideReplay::start() {
    if (shareButton.exists()) shareButton.setActive(runtime().app().canShare());
}

void RideReplay::Share() {
    RideKeeper* keeper = RideKeeper::instance.get();
    if (!keeper || !keeper->lastRideEnded() || !keeper->lastRideComplete()) return;
    if (!runtime().app().canShare()) return;
    ++shares;
    runtime().app().share(keeper->lastRide().text());
}

void RideReplay::reflect(engine::Reflector& r) {
    r.field("shareButton", shareButton);
    r.field("shares", shares);
    r.field("replays", replays);
    r.field("lastReplayed", lastReplayed);
    r.field("problem", problem);
    r.op("Replay", &RideReplay::Replay);
    r.op("Share", &RideReplay::Share);
}
