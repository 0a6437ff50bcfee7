#include "app/Riders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "guide/CourseGuide.h"
#include "platform/Control.h"
#include "platform/PlayerInput.h"

namespace app {

using namespace engine;

void DirectHands::pointer(GameObject control, bool down) {
    if (down)
        pointerDown(world_, control);
    else
        pointerUp(world_, control);
}

bool DirectHands::press(GameObject button) {
    return pressButton(world_, button);
}

void seconds(World& w, double s) {
    for (int i = 0; i < int(s * w.fps() + 0.5); ++i) w.runFrame();
}

GameObject findButton(World& w, const std::string& op, std::optional<int> arg) {
    for (Button* b : w.componentsOfType<Button>()) {
        if (!b->interactable || !b->gameObject().activeInHierarchy()) continue;
        for (const Binding& binding : b->onClick) {
            if (binding.op != op) continue;
            if (arg && (binding.args.empty() || !std::holds_alternative<int>(binding.args[0]) ||
                        std::get<int>(binding.args[0]) != *arg))
                continue;
            return b->gameObject();
        }
    }
    return {};
}

bool tap(World& w, Hands& hands, const std::string& op, std::optional<int> arg) {
    GameObject button = findButton(w, op, arg);
    return button.exists() && hands.press(button);
}

bool tap(World& w, const std::string& op, std::optional<int> arg) {
    DirectHands hands(w);
    return tap(w, hands, op, arg);
}

std::optional<Rider::Mode> Rider::forScene(const std::string& scene) {
    if (scene == "GamePlay") return Mode::Career;
    if (scene == "StuntMode") return Mode::Stunt;
    if (scene == "RaceMode") return Mode::Race;
    return std::nullopt;
}

Rider::Screen::Screen(World& w) {
    for (Control* c : w.componentsOfType<Control>())
        if (c->gameObject().activeInHierarchy())
            controls.push_back({c->gameObject(), std::string(c->axis.name()), c->value});
    for (Behaviour* b : w.behavioursOfType("CourseGuide")) {
        auto* g = static_cast<CourseGuide*>(b);
        if (!g->gameObject().activeInHierarchy() || !g->arrow.exists() ||
            !g->arrow.activeInHierarchy())
            continue;
        // The arrow turns anticlockwise on screen for a way that goes off to the left.
        bearing = -std::remainder(float(g->arrow.localRotation().toEuler().z), 360.0f);
        if (TextLabel* d = g->distance.get()) distance = std::strtof(d->text.c_str(), nullptr);
        // "Left in 40 m": the metres after the word "in".
        if (TextLabel* p = g->prompt.get()) {
            size_t in = p->text.find(" in ");
            if (in != std::string::npos) {
                turnIn = std::strtof(p->text.c_str() + in + 4, nullptr);
                turnSide = p->text.rfind("Left", 0) == 0 ? -1 : p->text.rfind("Right", 0) == 0;
            }
        }
        warned = g->warning.exists() && g->warning.activeInHierarchy();
        if (TextLabel* s = g->speedometer.get())
            speed = std::strtof(s->text.c_str(), nullptr) / 3.6f;
        stop = g->stopSign.exists() && g->stopSign.activeInHierarchy();
        if (TextLabel* a = g->airTime.get(); a && a->enabled)
            air = std::strtof(a->text.c_str() + std::min<size_t>(4, a->text.size()), nullptr);
        guided = true;
        break;
    }
}

GameObject Rider::Screen::control(const char* axis, float sign) const {
    // A control seen a moment ago may have gone since.
    for (const Shown& c : controls)
        if (c.axis == axis && c.value * sign > 0 && c.object.exists()) return c.object;
    return {};
}

void Rider::hold(Hands& hands, const Screen& screen, const char* axis, float sign, bool want) {
    std::string key = std::string(axis) + (sign > 0 ? "+" : "-");
    auto it = held_.find(key);
    if (want && it == held_.end()) {
        if (GameObject c = screen.control(axis, sign); c.exists()) {
            hands.pointer(c, true);
            held_[key] = c;
        }
    } else if (!want && it != held_.end()) {
        GameObject c = it->second;
        held_.erase(it);
        if (c.exists()) hands.pointer(c, false);
    }
}

/// Seconds of riding before an announced turn at which a rider reading the arrow coarsely
/// turns in, at the speed it rides at.
constexpr float kTurnLead = 1.3f;
/// Seconds a glancing rider waits after a nudge or a turn before it reads the arrow again,
/// and the shortest and longest nudge, seconds.
constexpr float kSettle = 0.5f;
constexpr float kLeastNudge = 0.06f;
constexpr float kMostNudge = 0.6f;
/// How far ahead the rider reckons the arrow's swing when steering, seconds.
constexpr float kSteerLead = 0.2f;

void Rider::steer(Hands& hands, const Screen& screen, float bearing, float frame) {
    if (coarse_ && !reversing_) {
        steerByGlance(hands, screen, bearing, frame);
        return;
    }
    // A thumb on one side until the arrow comes round, with a little slack so that the
    // rider does not flick between the two on a straight. The lean takes a moment to come
    // and go, so the rider lets go as the arrow swings in, where it will be by then.
    bearing += screen.swing * kSteerLead;
    const float on = mode_ == Mode::Race ? 3 : 4, off = 1;
    int want = steering_;
    if (steering_ == 0 && bearing > on) want = 1;
    if (steering_ == 0 && bearing < -on) want = -1;
    if (steering_ == 1 && bearing < off) want = bearing < -on ? -1 : 0;
    if (steering_ == -1 && bearing > -off) want = bearing > on ? 1 : 0;
    steering_ = want;
    hold(hands, screen, "steer", 1, want == 1);
    hold(hands, screen, "steer", -1, want == -1);
}

void Rider::steerByGlance(Hands& hands, const Screen& screen, float bearing, float frame) {
    // Read to the nearest 45 degrees, the arrow says little on a straight: "ahead" or "off
    // to one side", the second only once the bike has wandered more than 22 degrees off the
    // way. Such a drift is put right by a nudge, a short press to that side and then a look
    // to see what it did. A turn is taken on the prompt, which names its side and counts
    // down to it: the rider turns in a moment before it and holds the turn until the arrow
    // reads ahead again; an arrow round to the side with no turn announced is one too.
    const int side = bearing > 1 ? 1 : bearing < -1 ? -1 : 0;
    const bool announced =
        screen.turnSide != 0 && screen.turnIn >= 0 && screen.turnIn < screen.speed * kTurnLead;
    int want = 0;
    if (turning_ != 0) {
        // Straight behind, the arrow reads either side from one glance to the next: the turn
        // under way goes on the way it began.
        if ((announced && screen.turnSide == turning_) || std::abs(bearing) > 150)
            want = turning_;
        else if (side == turning_ || std::abs(bearing) > 60)
            want = side;
        if (want == 0) settle_ = kSettle;
        turning_ = want;
    } else if (nudging_ > 0) {
        nudging_ -= frame;
        want = steering_;
        if (nudging_ <= 0) settle_ = kSettle;
    } else if (settle_ > 0) {
        settle_ -= frame;
    } else if (announced) {
        turning_ = want = screen.turnSide;
    } else if (std::abs(bearing) > 60) {
        turning_ = want = side;
    } else if (side != 0) {
        // A drift: the nudge that put the last one right is the measure; one that sent the
        // bike over to the other side was too long, one that left it off to the same side
        // too short.
        if (lastNudge_ == -side) nudge_ *= 0.7f;
        if (lastNudge_ == side) nudge_ *= 1.25f;
        nudge_ = std::clamp(nudge_, kLeastNudge, kMostNudge);
        nudging_ = nudge_;
        lastNudge_ = want = side;
    } else
        lastNudge_ = 0;
    steering_ = want;
    hold(hands, screen, "steer", 1, want == 1);
    hold(hands, screen, "steer", -1, want == -1);
}

/// m/s^2 a rider warned of a sharp turn plans to brake at.
constexpr float kWarnedBraking = 4.5f;
/// Metres a second slower into a bend for a rider who reads the arrow only coarsely.
constexpr float kCoarseBend = 2;
/// Metres a second slower into a bend for each second the rider sees the screen late.
constexpr float kLateBend = 4;
/// How long the stunt rider leans back as a jump begins, seconds.
constexpr float kLeanBackFor = 0.12f;
/// Seconds of throttle at a standstill before the rider backs off, and how long it reverses.
constexpr float kStuckFor = 1.0f;
constexpr float kReverseFor = 1.6f;
/// The frames over which the rider judges how fast the arrow swings, and the most it swings
/// by in that time while the bike turns towards one place: more is a new place to head for.
constexpr int kSwingFrames = 2;
constexpr float kNewHeading = 20;

Rider::Screen Rider::anticipated(float frame) const {
    const size_t due = seen_.size() - 1 - size_t(lagFrames_);
    Screen now = seen_[due];
    if (due >= size_t(kSwingFrames)) {
        const Screen& before = seen_[due - size_t(kSwingFrames)];
        float swing = std::remainder(now.bearing - before.bearing, 360.0f);
        if (before.guided && std::abs(swing) < kNewHeading)
            now.swing = swing / (float(kSwingFrames) * frame);
    }
    if (lagFrames_ == 0) return now;
    // The way ahead has come nearer by what the speedometer showed, all the while.
    now.distance = std::max(0.0f, now.distance - now.speed * float(lagFrames_) * frame);
    if (now.turnIn >= 0)
        now.turnIn = std::max(0.0f, now.turnIn - now.speed * float(lagFrames_) * frame);
    // A turn under way goes on: the arrow keeps swinging as fast as it swung then.
    if (due < size_t(kSwingFrames)) return now;
    const Screen& before = seen_[due - size_t(kSwingFrames)];
    float swing = std::remainder(now.bearing - before.bearing, 360.0f);
    if (before.guided && std::abs(swing) < kNewHeading)
        now.bearing =
            std::remainder(now.bearing + swing * float(lagFrames_) / float(kSwingFrames), 360.0f);
    return now;
}

void Rider::act(World& w, Hands& hands) {
    // What the screen shows now is seen now, and ridden on once the rider's lag has passed.
    seen_.emplace_back(w);
    // A glance reads the arrow to the nearest eighth of a turn.
    if (coarse_) seen_.back().bearing = 45 * std::round(seen_.back().bearing / 45);
    while (seen_.size() > size_t(lagFrames_ + kSwingFrames) + 1) seen_.pop_front();
    // Buttons first: an instruction's OK, and the phone when a client calls.
    if (tap(w, hands, "timeresume")) return;
    if (mode_ == Mode::Career && !calledBack_ && tap(w, hands, "mobilebutton")) {
        calledBack_ = true;
        return;
    }
    if (seen_.size() <= size_t(lagFrames_)) return;  // nothing seen long enough ago yet
    const float frame = float(1 / w.fps());
    ride(anticipated(frame), hands, frame);
}

void Rider::ride(const Screen& screen, Hands& hands, float frame) {
    if (screen.controls.empty() || !screen.guided) return;  // nothing to ride with yet

    // The speed to ride at: flat out on the straights, easing for bends and for the place to
    // stop at, as far ahead as the satnav shows them.
    const float top = mode_ == Mode::Career ? 17.0f : 40.0f;
    // A rider who reacts late takes the bends slower.
    const float late = float(lagFrames_) * frame;
    const float bend =
        (mode_ == Mode::Race ? 14.0f : 9.0f) - kLateBend * late - (coarse_ ? kCoarseBend : 0.0f);
    const float easing = 7;  // m/s^2 the rider plans to brake at, the engine helping
    float target = top;
    // A place to stop at, as far as the way runs straight to it; else the turn announced.
    if (screen.stop) {
        float room = std::max(0.0f, screen.distance - 1.5f);
        target = std::min(target, std::sqrt(2 * easing * room));
    } else if (mode_ != Mode::Stunt && screen.turnIn >= 0) {
        float room = std::max(0.0f, screen.turnIn - 3.0f);
        target = std::min(target, std::sqrt(bend * bend + 2 * easing * room));
    }
    // Read coarsely, an arrow a step off to the side is a drift; a turn is one further round.
    if (std::abs(screen.bearing) > (coarse_ ? 60 : 25)) target = std::min(target, bend);
    // Warned of a turn too sharp for this speed: brake for it, firmly enough to be down to
    // the bend's speed at the turn the prompt counts down to.
    if (coarse_ && screen.warned && screen.turnIn >= 0)
        target = std::min(
            target,
            std::sqrt(bend * bend + 2 * kWarnedBraking * std::max(0.0f, screen.turnIn - 3.0f)));
    // A stunt deck has no room to turn round on: past the stop, stop where it is.
    bool behind = mode_ == Mode::Stunt && std::abs(screen.bearing) > 100;
    if (behind) target = 0;
    bool throttle = screen.speed < target - 0.3f;
    bool brake = screen.speed > target + (target < 1 ? 0.3f : 1.5f);

    // Held against a wall or a rival, the throttle gets nowhere: back off on a fresh press of
    // the brake, turning the other way, then ride on.
    if (reversing_ > 0) {
        reversing_ -= frame;
        hold(hands, screen, "throttle", 1, false);
        hold(hands, screen, "brake", 1, reversing_ > 0);
        steer(hands, screen, -screen.bearing, frame);
        return;
    }
    stuck_ = held_.count("throttle+") && screen.speed < 0.5f ? stuck_ + frame : 0;
    if (stuck_ > kStuckFor && mode_ != Mode::Stunt) {
        stuck_ = 0;
        reversing_ = kReverseFor;
        hold(hands, screen, "throttle", 1, false);
        hold(hands, screen, "brake", 1, false);  // the press that reverses must be a fresh one
        return;
    }

    steer(hands, screen, behind ? 0 : screen.bearing, frame);
    // Off a ramp the bike's nose drops: a short lean back as it leaves holds it level.
    hold(hands, screen, "lean", -1, screen.air >= 0 && screen.air < kLeanBackFor);
    hold(hands, screen, "throttle", 1, throttle);
    hold(hands, screen, "brake", 1, brake);
}

}  // namespace app
