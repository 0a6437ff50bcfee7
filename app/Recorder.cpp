/*
 * Turns a live session into script text that can be replayed. The opening lines fix the frame
 * rate, ad settings and stored values before the start line. After that, an input observer turns
 * each event into a line, and the frame counter supplies the waits between lines. The closing
 * lines read the world and its store and state what a replay should have reached. Everything
 * recorded goes through one list of lines, so the order of calls is the order of the script.
 */
#include "app/Recorder.h"

#include <sstream>

#include "career/Gamecontroller.h"
#include "platform/ScriptPath.h"
#include "race/RaceController.h"
#include "stunt/StuntController.h"

namespace app {

using namespace engine;

namespace {

/// A float as a script number that reads back as the same float.
std::string number(float v) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two floats apart; 0.1f is written as
    // 0.100000001, where the default six digits could read back as a neighbouring value.
    out.precision(9);
    out << v;
    return out.str();
}

}  // namespace

std::string scriptTarget(World& world, GameObject object) {
    return scriptPath(world, object);
}

std::vector<std::string> launchLines(const KeyValueStore& store, double fps,
                                     const std::string& scene, bool playerClosesAds,
                                     double capInterval, double capStart) {
    std::ostringstream rate;
    rate << fps;
    std::vector<std::string> lines{"fps " + rate.str(), "physics on"};
    if (playerClosesAds) lines.push_back("sdk autoclose off");
    if (capInterval > 0 || capStart > 0)
        lines.push_back("sdk cap " + number(float(capInterval)) + " " + number(float(capStart)));
    // Stored values go in ahead of the start line, so the scene already finds them when it loads.
    for (const std::string& key : store.keys()) {
        // A key a script cannot name is left out; the game reads its default instead.
        if (key.empty() || key.find_first_of(" \t\"#\\") != std::string::npos) continue;
        auto held = store.find(key);
        if (!held) continue;
        if (std::holds_alternative<int>(*held))
            lines.push_back("store int " + key + " " + std::to_string(std::get<int>(*held)));
        else
            lines.push_back("store float " + key + " " + number(std::get<float>(*held)));
    }
    lines.push_back("start " + scene);
    return lines;
}

std::vector<std::string> reachedState(World& world) {
    std::vector<std::string> lines{"expect scene " + world.activeSceneName()};
    auto panels = [&](const char* type, GameObject complete, GameObject failed) {
        // Without both panels, neither expectation is written for this controller.
        if (!complete.exists() || !failed.exists()) return;
        auto flag = [](GameObject o) { return o.activeSelf() ? " active true" : " active false"; };
        lines.push_back(std::string("expect ") + type + ".levelComplete" + flag(complete));
        lines.push_back(std::string("expect ") + type + ".levelFailed" + flag(failed));
    };
    if (auto* c = Gamecontroller::instance.get())
        panels("Gamecontroller", c->levelComplete, c->levelFailed);
    if (auto* c = StuntController::instance.get())
        panels("StuntController", c->levelComplete, c->levelFailed);
    if (auto* c = RaceController::instance.get())
        panels("RaceController", c->levelComplete, c->levelFailed);
    // A key that is held but not as an int gets no line at all; only a missing key is expected to
    // be absent.
    for (const char* key : {"UnlockedLevel", "StuntUnlocked", "RaceUnlockedlevel"}) {
        auto held = world.store().find(key);
        if (held && std::holds_alternative<int>(*held))
            lines.push_back(std::string("expect store ") + key + " " +
                            std::to_string(std::get<int>(*held)));
        else if (!held)
            lines.push_back(std::string("expect store ") + key + " absent");
    }
    return lines;
}

// Counting begins at the world's current frame, so frames run before construction never appear as
// a wait.
Recorder::Recorder(World& world, std::vector<std::string> header)
    : world_(world), lines_(std::move(header)), lastFrame_(world.frameCount()) {
    world_.input().setObserver([this](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Touch) {
            // Indexed by the phase's integer value, so these names must stay in the enum's order.
            static const char* const kPhases[] = {"began", "moved", "stationary", "ended",
                                                  "canceled"};
            return line("touch " + std::string(kPhases[int(e.phase)]) + " " +
                        std::to_string(e.finger) + " " + number(e.position.x) + " " +
                        number(e.position.y));
        }
        std::string target = scriptTarget(world_, e.target);
        // Nothing is flushed for a dropped event, so the frames before it are counted in the next
        // line's wait and later timing holds.
        if (target.empty()) {
            complete_ = false;
            return;
        }
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                return line("pointer down " + target);
            case InputEvent::Kind::PointerUp:
                return line("pointer up " + target);
            case InputEvent::Kind::Press:
                return line("press " + target);
            case InputEvent::Kind::Slide:
                return line("slide " + target + " " + number(e.value));
            case InputEvent::Kind::Touch:
                return;
        }
    });
}

Recorder::~Recorder() {
    // The observer captured this object, so it must be detached here; the world has to outlive the
    // recorder.
    world_.input().setObserver({});
}

// With the last mark at frame 120 and the world at 135, this adds "frame 15"; a second call in the
// same frame adds nothing, so simultaneous events stay together.
void Recorder::flushFrames() {
    int64_t n = world_.frameCount() - lastFrame_;
    if (n > 0) lines_.push_back("frame " + std::to_string(n));
    lastFrame_ = world_.frameCount();
}

void Recorder::line(const std::string& text) {
    flushFrames();
    lines_.push_back(text);
}

// Flushing changes the list, so this is not const; a call mid-session splits a wait in two but
// keeps its total.
std::string Recorder::text() {
    flushFrames();
    std::string out;
    for (const std::string& l : lines_) out += l + "\n";
    return out;
}

}  // namespace app
