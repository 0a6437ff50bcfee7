/*
 * Turns SDL mouse, touch and key input into presses on the world's UI objects and into touch
 * reports. `handle` converts event positions and passes them to `down`, `move` and `up`, while
 * `beforeFrame` polls the key state and holds on-screen controls on the keys' behalf. `fingers_`
 * and `keysHeld_` remember which object each holder pressed, so the release goes to that object
 * wherever the pointer has moved since. While an ad shows, both paths stop short of the game.
 */
#include "client/InputRouter.h"

#include <algorithm>

#include "platform/PlayerInput.h"

namespace client {

using engine::GameObject;
using engine::Holder;

namespace {

// Holders: the mouse is finger 0, touches count from 1, keys from far below.
constexpr Holder kMouse = 0;
// Key holders count down from here, -1000 to -1005 for the six bindings, so they cannot collide
// with the mouse or a touch.
constexpr Holder kKeyBase = -1000;

// Walks the hits backwards, so later entries win over earlier ones. The result may point at a
// static that the next call overwrites, so callers must copy it.
const UiHit* topmostAt(const std::vector<UiHit>& hits, float x, float y) {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (!it->object.exists() || !it->object.activeInHierarchy()) continue;
        if (x >= it->x && x <= it->x + it->w && y >= it->y && y <= it->y + it->h) {
            // Labels over a button belong to the button: prefer something that reacts.
            GameObject o = it->object;
            for (GameObject at = o; at.exists(); at = at.parent()) {
                if (at.get<engine::Button>().get() || at.get<engine::Slider>().get() ||
                    at.get<engine::Control>().get()) {
                    static UiHit found;
                    found = *it;
                    found.object = at;
                    return &found;
                }
            }
            // Something that does not react still blocks what lies under it, unless it is almost
            // transparent; then the search goes on below.
            if (o.get<engine::Visual>()->color[3] > 0.05f) return &*it;
        }
    }
    return nullptr;
}

// Maps x across the hit rectangle onto the slider's range: x 150 on a rectangle from 100 with
// width 200, range 0 to 10, gives 0.25 and so 2.5. Beyond either edge the value stays at that end.
float sliderValue(const engine::Slider& s, const UiHit& hit, float x) {
    float f = std::clamp((x - hit.x) / std::max(hit.w, 1.0f), 0.0f, 1.0f);
    return s.minValue() + f * (s.maxValue() - s.minValue());
}

struct KeyBinding {
    SDL_Scancode a, b;
    const char* axis;
    float sign;
};
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_UP, SDL_SCANCODE_W, "throttle", 1},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_S, "brake", 1},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_A, "steer", -1},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D, "steer", 1},
    {SDL_SCANCODE_E, SDL_SCANCODE_PAGEUP, "lean", 1},
    {SDL_SCANCODE_Q, SDL_SCANCODE_PAGEDOWN, "lean", -1},
};

}  // namespace

// Finds the first active control on the axis that pushes the same way as `sign`: a steer control
// with value -1 matches sign -1, as the product is positive. Returns an empty object when there is
// none.
GameObject InputRouter::controlFor(const char* axis, float sign) const {
    for (engine::Control* c : world_.componentsOfType<engine::Control>())
        if (c->axis == axis && c->value * sign > 0 && c->gameObject().activeInHierarchy())
            return c->gameObject();
    return {};
}

void InputRouter::down(Holder holder, float x, float y, const std::vector<UiHit>& hits) {
    if (holder != kMouse || !world_.input().hasReport(0))
        world_.input().report(int(holder), engine::TouchPhase::Began, {x, y});
    Finger f{holder, {}};
    if (const UiHit* hit = topmostAt(hits, x, y)) {
        f.object = hit->object;
        f.hit = *hit;
        engine::pointerDown(world_, f.object, holder);
        // Existence is checked again after each engine call, since a handler may have destroyed
        // the object.
        if (f.object.exists()) engine::pressButton(world_, f.object);
        if (engine::Slider* s = f.object.exists() ? f.object.get<engine::Slider>().get() : nullptr;
            s && engine::slide(world_, f.object, sliderValue(*s, f.hit, x)))
            f.slider = s;
    }
    // Recorded even when nothing was hit, so later moves and the release still get reported as
    // touches.
    fingers_.push_back(f);
}

void InputRouter::move(Holder holder, float x, float y) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.holder == holder; });
    // No entry means this holder is not down, as when the mouse merely hovers.
    if (it == fingers_.end()) return;
    if (!world_.input().hasReport(int(holder)))
        world_.input().report(int(holder), engine::TouchPhase::Moved, {x, y});
    if (it->slider && it->object.exists())
        engine::slide(world_, it->object, sliderValue(*it->slider, it->hit, x));
}

void InputRouter::up(Holder holder, float x, float y) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.holder == holder; });
    if (it == fingers_.end()) return;
    if (!world_.input().hasReport(int(holder)))
        world_.input().report(int(holder), engine::TouchPhase::Ended, {x, y});
    GameObject o = it->object;
    // The object is copied out before the erase invalidates `it`, and the entry is gone before the
    // release handlers run.
    fingers_.erase(it);
    engine::pointerUp(world_, o, holder);
}

void InputRouter::releaseAll() {
    // Loops over a copy, so the loop stays valid if a release handler leads to a change in
    // `fingers_`. A button or finger event that arrives later for a cleared holder finds no entry
    // and is ignored.
    for (const Finger& f : std::vector<Finger>(fingers_))
        engine::pointerUp(world_, f.object, f.holder);
    fingers_.clear();
    for (auto& [holder, object] : std::vector(keysHeld_)) engine::pointerUp(world_, object, holder);
    keysHeld_.clear();
}

void InputRouter::handle(const SDL_Event& e, SDL_Window* window, const std::vector<UiHit>& hits,
                         int w, int h) {
    bool ad = !ads_.showing().empty();
    if (ad) {
        // The ad takes the screen: a tap closes it, nothing reaches the game.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) ads_.close();
        return;
    }
    // Scales window coordinates to the `w` by `h` screen and flips y to run upwards: in a 640 by
    // 360 window with a 1280 by 720 screen, (320, 90) becomes (640, 540).
    auto mouseAt = [&](int mx, int my) {
        int ww, wh;
        SDL_GetWindowSize(window, &ww, &wh);
        return std::pair{float(mx) * float(w) / float(std::max(ww, 1)),
                         float(h) - float(my) * float(h) / float(std::max(wh, 1))};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches; those are skipped, or one tap would
            // press twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = mouseAt(e.button.x, e.button.y);
                up(kMouse, x, y);  // a lost button release never leaves a control held
                down(kMouse, x, y, hits);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = mouseAt(e.motion.x, e.motion.y);
                move(kMouse, x, y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = mouseAt(e.button.x, e.button.y);
                up(kMouse, x, y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Each finger is its own holder, so two thumbs hold two controls.
            Holder holder = 1 + Holder(e.tfinger.fingerId & 0xffffff);
            // SDL gives finger positions as fractions of the window from the top left, so they
            // need no window size: y 0.25 at height 720 becomes 540.
            float x = e.tfinger.x * float(w), y = float(h) - e.tfinger.y * float(h);
            if (e.type == SDL_FINGERDOWN)
                down(holder, x, y, hits);
            else if (e.type == SDL_FINGERMOTION)
                move(holder, x, y);
            else
                up(holder, x, y);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            break;
        default:
            break;
    }
}

void InputRouter::beforeFrame(const Uint8* keys) {
    bool ad = !ads_.showing().empty();
    // Acts only on the step where the ad appears. `handle` swallows events from then on, so a
    // release during the ad would otherwise be lost and leave its control held.
    if (ad && !adWasUp_) releaseAll();
    adWasUp_ = ad;
    if (ad) return;
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const KeyBinding& k = kKeys[i];
        Holder holder = kKeyBase - Holder(i);
        bool pressed = keys[k.a] || keys[k.b];
        auto held = std::find_if(keysHeld_.begin(), keysHeld_.end(),
                                 [&](const auto& kh) { return kh.first == holder; });
        if (!pressed) {
            if (held != keysHeld_.end()) {
                GameObject o = held->second;
                keysHeld_.erase(held);
                engine::pointerUp(world_, o, holder);
            }
            continue;
        }
        // The key already holds a live control, so it is not pressed again each frame. If that
        // control has gone or been hidden, it is released below and a replacement looked up.
        if (held != keysHeld_.end() && held->second.exists() && held->second.activeInHierarchy())
            continue;
        if (held != keysHeld_.end()) {
            GameObject o = held->second;
            keysHeld_.erase(held);
            engine::pointerUp(world_, o, holder);
        }
        // If no control matches, nothing is recorded and the lookup repeats next time. A key held
        // down early, or through an ad, thus takes hold as soon as a control is available.
        if (GameObject o = controlFor(k.axis, k.sign); o.exists()) {
            engine::pointerDown(world_, o, holder);
            keysHeld_.emplace_back(holder, o);
        }
    }
}

}  // namespace client
