/*
 * Replays the best ride kept for the selected stunt or race level and moves a ghost bike along it
 * beside the live ride. start runs the kept script through the RideRunner, recording poses by
 * physics step in track_ and the step of each lap in laps_. update then turns the live world's
 * steps since start into an index into track_, so the rides are compared step for step, and shows
 * the time gap at laps and at the finish. When no ghost can be made, shown stays false and update
 * does nothing.
 */
#include "ride/Ghost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/DeviceSettings.h"
#include "platform/RideRunner.h"
#include "platform/World.h"
#include "progress/Gamemanager.h"
#include "race/RaceController.h"
#include "ride/RideKeeper.h"
#include "riding/Motorbike.h"

namespace {

/// The player's bike of a world: the Motorbike on the object tagged "Player".
Motorbike* playerBikeOf(engine::World& w) {
    for (Motorbike* m : w.componentsOfType<Motorbike>())
        if (m->gameObject().compareTag("Player")) return m;
    return nullptr;
}

/// The vehicle a bike rides: the last one whose model is active, as the riding model picks.
int riddenVehicle(const Motorbike& m) {
    // With no active model the answer is 0; with vehicles 1 and 3 active it is 3.
    int ridden = 0;
    for (size_t i = 0; i < m.vehicles.size(); ++i)
        if (m.vehicles[i].model.exists() && m.vehicles[i].model.activeSelf()) ridden = int(i);
    return ridden;
}

int selectedLevel(std::string_view mode) {
    Gamemanager* store = Gamemanager::instance.get();
    if (!store) return 0;
    // Any mode but "race" reads the stunt counter, so start must rule out other modes before
    // calling.
    return mode == "race" ? int(store->RaceSelectedlevel) : int(store->StuntSelectedlevel);
}

}  // namespace

void Ghost::start() {
    engine::World* w = world();
    if (!w) return;
    // Live steps count from here, just as recorded steps count from the replay's first callback;
    // that shared zero lines the two rides up.
    startSteps_ = w->physicsStepCount();
    if (looks.exists()) looks.setActive(false);
    if (delta.exists()) delta.gameObject().setActive(false);
    shown = false;
    track_.clear();
    laps_.clear();

    const std::string mode(modeOfScene(w->activeSceneName()));
    if (mode != "stunt" && mode != "race") {
        why = "only stunt courses and races have ghosts";
        return;
    }
    if (runtime().store().getInt(DeviceSettings::kGhostsKey, 1) == 0) {
        why = "ghosts are off";
        return;
    }
    RideKeeper* keeper = RideKeeper::instance.get();
    std::optional<RideFile> ride = keeper ? keeper->best(mode, selectedLevel(mode)) : std::nullopt;
    if (!ride) {
        why = "no ride kept for this level";
        return;
    }
    bestTime = float(ride->time);
    if (!ride->replays()) {
        why = "the kept ride was ridden on another riding model";
        return;
    }
    engine::RideRunner* runner = w->rideRunner();
    if (!runner) {
        why = "no rides can be replayed here";
        return;
    }

    long long replayStart = -1;
    int lapsCounted = 0;
    engine::Ref<Motorbike> replayBike;
    std::string problem;
    // The callback holds start's locals by reference and track_ is read right after the call, so
    // run must be finished with it when it returns.
    bool replayed = runner->run(
        ride->script,
        [&](engine::World& replay) {
            if (replayStart < 0) {
                replayStart = replay.physicsStepCount();
                if (Motorbike* m = playerBikeOf(replay)) replayBike = *m;
            }
            const long long s = replay.physicsStepCount() - replayStart;
            Pose pose = track_.empty() ? Pose{} : track_.back();
            if (Motorbike* m = replayBike.get()) {
                pose.position = m->gameObject().position();
                pose.rotation = m->gameObject().rotation();
                pose.model = riddenVehicle(*m);
            }
            // Steps the frames did not see (none at 50 frames a second) hold the pose before.
            if (track_.size() <= size_t(s)) track_.resize(size_t(s) + 1, pose);
            track_[size_t(s)] = pose;
            if (RaceController* race = RaceController::instance.get())
                for (; lapsCounted < race->Lap; ++lapsCounted) laps_.push_back(s);
        },
        &problem);
    // A replay that broke off may have left poses behind; both lists are emptied so no partial
    // ghost is used.
    if (!replayed || track_.empty()) {
        track_.clear();
        laps_.clear();
        why = "the kept ride no longer replays: " + problem;
        logError("Ghost: " + why);
        return;
    }
    trackSteps = int(track_.size()) - 1;
    shown = true;
    why.clear();
}

void Ghost::place(long long steps) {
    if (track_.empty()) return;
    // Past the end the ghost waits at its last pose: with 301 poses, step 450 becomes 300.
    step = int(std::clamp<long long>(steps, 0, (long long)track_.size() - 1));
    const Pose& p = track_[size_t(step)];
    looks.setPosition(p.position);
    looks.setRotation(p.rotation);
    if (p.model != shownModel_) {
        for (size_t i = 0; i < models.size(); ++i)
            if (models[i].exists()) models[i].setActive(int(i) == p.model);
        shownModel_ = p.model;
    }
}

void Ghost::showDelta(double seconds, bool stays) {
    if (!delta.exists()) return;
    // One decimal, rounded; the sign in the characters the screen's font has.
    double tenths = std::round(std::abs(seconds) * 10) / 10;
    char text[32];
    // -1.26 gives "-1.3 s" in green, while -0.04 rounds to zero and gives "+0.0 s" in the other
    // colour, so a minus zero never shows.
    std::snprintf(text, sizeof text, "%s%.1f s", seconds < 0 && tenths > 0 ? "-" : "+", tenths);
    delta->text = text;
    if (seconds < 0 && tenths > 0)
        delta->setColor(0.35f, 0.95f, 0.45f, 1);
    else
        delta->setColor(1, 0.45f, 0.35f, 1);
    delta.gameObject().setActive(true);
    // -1 means no hiding time, and update then leaves the label up.
    deltaUntil_ = stays ? -1 : runtime().scaledTime() + deltaSeconds;
}

void Ghost::update() {
    if (!shown) return;
    engine::World* w = world();
    const long long steps = w->physicsStepCount() - startSteps_;
    if (!looks.activeSelf()) looks.setActive(true);
    place(steps);
    const double dt = fixedDeltaTime();

    if (deltaUntil_ >= 0 && runtime().scaledTime() >= deltaUntil_) {
        deltaUntil_ = -1;
        if (delta.exists()) delta.gameObject().setActive(false);
    }
    // A lap of the race against the same lap of the kept ride.
    if (RaceController* race = RaceController::instance.get()) {
        // Each lap is passed once, even one the kept ride has no time for. With 0.02 s steps, a
        // lap at step 1510 against 1500 shows "+0.2 s".
        for (; lapsSeen_ < race->Lap; ++lapsSeen_)
            if (size_t(lapsSeen_) < laps_.size())
                showDelta(double(steps - laps_[size_t(lapsSeen_)]) * dt, false);
    }
    // The finish against the kept ride's.
    if (!finished_) {
        RideKeeper* keeper = RideKeeper::instance.get();
        if (keeper && keeper->lastRideEnded() && !keeper->riding) {
            // Latched before the completeness test, so an incomplete ride is also dealt with once.
            // Coming after the laps, the finish gap replaces a lap gap set in the same frame.
            finished_ = true;
            if (keeper->lastRide().complete)
                showDelta(double(steps - (long long)(track_.size() - 1)) * dt, true);
        }
    }
}

void Ghost::reflect(engine::Reflector& r) {
    r.field("looks", looks);
    r.field("models", models);
    r.field("delta", delta);
    r.field("deltaSeconds", deltaSeconds);
    r.field("shown", shown);
    r.field("bestTime", bestTime);
    r.field("trackSteps", trackSteps);
    r.field("step", step);
    r.field("why", why);
}
