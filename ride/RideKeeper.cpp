/*
 * Follows the player from level to level and writes each ride down as script lines. Input events
 * and updates both go through follow(), which notices a new scene load and calls begin(), and then
 * checkEnd(), which calls end() once a panel shows. In between, line() adds each input with the
 * frames since the last one. end() fixes the result, and a completed ride that beats what best()
 * reads from the store is written in its place. The finished lines stay in memory until the next
 * level begins, so lastRide() can still hand them out.
 */
#include "ride/RideKeeper.h"

#include <cstdio>

#include "career/Gamecontroller.h"
#include "platform/ScriptPath.h"
#include "platform/World.h"
#include "race/RaceController.h"
#include "stunt/StuntController.h"

engine::StaticRef<RideKeeper> RideKeeper::instance{"RideKeeper.instance"};

namespace {

/// The level controller of a mode, by its static instance; null when none is registered.
LevelController* controllerOf(std::string_view mode) {
    if (mode == "career") return Gamecontroller::instance.get();
    if (mode == "stunt") return StuntController::instance.get();
    if (mode == "race") return RaceController::instance.get();
    return nullptr;
}

// The name goes into the script's expect line. The last return serves race alone, since end() runs
// only for a mode controllerOf() knows.
const char* controllerName(std::string_view mode) {
    if (mode == "career") return "Gamecontroller";
    if (mode == "stunt") return "StuntController";
    return "RaceController";
}

// Hands out the store's own value, so begin() can read it and rideLevel() can set it. The fields
// chosen here have to match the keys of selectedKeyOfMode(), as begin() writes that key next to
// this value.
StoredInt* selectedOf(Gamemanager& store, std::string_view mode) {
    if (mode == "career") return &store.Selectedlevel;
    if (mode == "stunt") return &store.StuntSelectedlevel;
    if (mode == "race") return &store.RaceSelectedlevel;
    return nullptr;
}

// Six significant digits at most: 60 is written "60", 0.12345678 is written "0.123457".
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

void RideKeeper::awake() {
    instance = *this;
    engine::World* w = world();
    if (!w) return;
    seenSteps_ = startSteps_ = w->physicsStepCount();
    // The input seen through a handle: a keeper of an earlier launch reads empty and
    // writes nothing down.
    engine::Ref<RideKeeper> self(*this);
    watcher_ = w->input().watch([self](const engine::InputEvent& e) {
        if (RideKeeper* keeper = self.get()) keeper->observe(e);
    });
}

void RideKeeper::follow() {
    engine::World* w = world();
    // Compares the count of loads, not the scene's name, so loading the same level again starts a
    // new ride.
    if (!w || w->sceneLoads() == seenLoads_) return;
    seenLoads_ = w->sceneLoads();
    riding = false;
    mode_ = std::string(modeOfScene(w->activeSceneName()));
    if (!mode_.empty()) begin();
}

void RideKeeper::begin() {
    engine::World& w = *world();
    Gamemanager* store = Gamemanager::instance.get();
    StoredInt* selected = store ? selectedOf(*store, mode_) : nullptr;
    level_ = selected ? int(*selected) : 0;
    bike_ = store ? int(store->SelectedVehicle) : 0;
    // The level scene became active at the end of the frame before this one.
    startFrame_ = lastFrame_ = w.currentFrame() - 1;
    // ... after the steps of that frame, which the last update saw: no step runs between a
    // frame's updates and its scene switch.
    startSteps_ = seenSteps_;
    lines_.clear();
    // The opening commands rebuild the launch: the stores come before the start, because parse()
    // reads the level only from stores ahead of it.
    lines_.push_back("fps " + number(w.fps()));
    lines_.push_back("physics on");
    lines_.push_back("store int " + std::string(selectedKeyOfMode(mode_)) + " " +
                     std::to_string(level_));
    lines_.push_back("store int SelectedVehicle " + std::to_string(bike_));
    lines_.push_back("start " + std::string(sceneOfMode(mode_)));
    riding = true;
    ended_ = complete_ = false;
    time_ = timeLeft_ = 0;
}

void RideKeeper::observe(const engine::InputEvent& e) {
    follow();
    // A tap on an end panel's button ends the ride first, when no update has seen the panel
    // since it showed.
    checkEnd();
    // Touches move nothing in a level (the riding controls take them as presses).
    if (!riding || e.kind == engine::InputEvent::Kind::Touch) return;
    std::string target = engine::scriptPath(*world(), e.target);
    // A target that has no script path cannot be named in a command, so nothing is written for it.
    if (target.empty()) return;
    switch (e.kind) {
        case engine::InputEvent::Kind::PointerDown:
            return line("pointer down " + target);
        case engine::InputEvent::Kind::PointerUp:
            return line("pointer up " + target);
        case engine::InputEvent::Kind::Press:
            return line("press " + target);
        case engine::InputEvent::Kind::Slide:
            return line("slide " + target + " " + number(e.value));
        case engine::InputEvent::Kind::Touch:
            return;
    }
}

void RideKeeper::line(std::string text) {
    engine::World& w = *world();
    // Frames are counted from the previous line. With that one at frame 100 and this one at 130,
    // "frame 30" comes first; two inputs in one frame get no frame line between them.
    long long frames = w.frameCount() - lastFrame_;
    if (frames > 0) lines_.push_back("frame " + std::to_string(frames));
    lastFrame_ = w.frameCount();
    lines_.push_back(std::move(text));
}

void RideKeeper::update() {
    // Has to run before seenSteps_ moves on, as begin() takes its start from the previous update's
    // count. If that saw 500 steps and this one sees 502, the ride starts at 500 and the level's
    // first two steps count.
    follow();
    engine::World* w = world();
    if (!w) return;
    seenSteps_ = w->physicsStepCount();
    checkEnd();
}

void RideKeeper::look() {
    follow();
    checkEnd();
}

void RideKeeper::checkEnd() {
    // No level is looked at once riding is false, so a panel that stays up ends its ride only
    // once.
    LevelController* level = riding ? controllerOf(mode_) : nullptr;
    if (!level) return;
    bool complete = level->levelComplete.exists() && level->levelComplete.activeSelf();
    bool failed = level->levelFailed.exists() && level->levelFailed.activeSelf();
    // Should both panels show, the ride counts as completed.
    if (complete || failed) end(complete);
}

long long RideKeeper::stepsIntoRide() const {
    engine::World* w = world();
    // Goes on counting after the ride has ended, unlike time_, which end() fixes.
    return w ? w->physicsStepCount() - startSteps_ : 0;
}

void RideKeeper::end(bool complete) {
    engine::World& w = *world();
    riding = false;
    ended_ = true;
    complete_ = complete;
    // Counted in physics steps rather than by a clock: 4500 steps of 0.02 s make 90 s.
    time_ = double(w.physicsStepCount() - startSteps_) * double(fixedDeltaTime());
    if (auto* career = Gamecontroller::instance.get(); career && mode_ == "career")
        timeLeft_ = career->timeLeft();
    // Added before lastRide() is called below, so the kept script also closes by expecting this
    // panel.
    line(std::string("expect ") + controllerName(mode_) +
         (complete ? ".levelComplete" : ".levelFailed") + " active true");
    // A failed ride is never written to the store, but lastRide() still returns it.
    if (!complete) return;

    RideFile ride = lastRide();
    std::optional<RideFile> held = best(mode_, level_);
    // Any completed ride beats one that was not completed. Otherwise less time wins in stunt and
    // race and more time left wins in career; a tie leaves the held file alone.
    bool better = !held || !held->complete ||
                  (ride.hasInputs() ? ride.time < held->time : ride.timeLeft > held->timeLeft);
    if (!better) return;
    // Clears this copy only; lines_ keeps the career ride's inputs for lastRide().
    if (!ride.hasInputs()) ride.script.clear();  // a career level keeps its time alone
    if (w.store().writeFile(RideFile::fileName(mode_, level_), ride.text())) ++kept;
}

RideFile RideKeeper::lastRide() const {
    RideFile ride;
    ride.mode = mode_;
    ride.level = level_;
    ride.bike = bike_;
    ride.complete = complete_;
    ride.time = time_;
    ride.timeLeft = timeLeft_;
    for (const std::string& l : lines_) ride.script += l + "\n";
    return ride;
}

std::optional<RideFile> RideKeeper::best(std::string_view mode, int level) const {
    engine::World* w = world();
    // An unknown mode has no scene and is turned away before it becomes part of a file name.
    if (!w || sceneOfMode(mode).empty()) return std::nullopt;
    std::optional<std::string> text = w->store().readFile(RideFile::fileName(mode, level));
    if (!text) return std::nullopt;
    std::optional<RideFile> ride = RideFile::parse(*text, nullptr);
    // A file of another level (copied over, say) is not this level's ride.
    if (!ride || ride->mode != mode || ride->level != level) return std::nullopt;
    return ride;
}

void RideKeeper::RideCareerLevel(int level) {
    rideLevel("career", level);
}
void RideKeeper::RideStuntLevel(int level) {
    rideLevel("stunt", level);
}
void RideKeeper::RideRaceLevel(int level) {
    rideLevel("race", level);
}

void RideKeeper::rideLevel(std::string_view mode, int level) {
    Gamemanager* store = Gamemanager::instance.get();
    if (!store) return;
    StoredInt* selected = selectedOf(*store, mode);
    StoredInt* unlocked = mode == "career"  ? &store->UnlockedLevel
                          : mode == "stunt" ? &store->StuntUnlockedlevel
                                            : &store->RaceUnlockedlevel;
    // Levels still open as they open: by finishing the one before, or by a rewarded ad.
    if (level < 0 || level >= int(*unlocked)) {
        logError(std::string(mode) + " level " + std::to_string(level) + " is not open yet");
        return;
    }
    // Time scale and selection are both set ahead of the load: the scene being left may have run
    // at another scale, and begin() reads the selection once the new scene is active.
    setTimeScale(1);
    *selected = level;
    loadScene(sceneOfMode(mode));
}

void RideKeeper::reflect(engine::Reflector& r) {
    r.field("instance", instance);
    r.field("kept", kept);
    r.field("riding", riding);
    r.op("RideCareerLevel", &RideKeeper::RideCareerLevel);
    r.op("RideStuntLevel", &RideKeeper::RideStuntLevel);
    r.op("RideRaceLevel", &RideKeeper::RideRaceLevel);
}
