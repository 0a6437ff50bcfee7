#include "ride/RideReplay.h"

#include "platform/RideRunner.h"
#include "platform/World.h"
#include "ride/RideKeeper.h"

void RideReplay::Replay() {
    RideKeeper* keeper = RideKeeper::instance.get();
    engine::World* w = world();
    engine::RideRunner* runner = w ? w->rideRunner() : nullptr;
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
    problem.clear();
    lastReplayed = runner->show(keeper->lastRide().script, &problem);
    if (!lastReplayed) logError("Replay: the ride does not replay: " + problem);
}

void RideReplay::reflect(engine::Reflector& r) {
    r.field("replays", replays);
    r.field("lastReplayed", lastReplayed);
    r.field("problem", problem);
    r.op("Replay", &RideReplay::Replay);
}
