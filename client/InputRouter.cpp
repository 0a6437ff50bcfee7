/*
 * Turns window events and the per-frame key and tilt state into pointer, press and slide calls on
 * game objects. Events enter through handle, which converts positions to drawable pixels with y
 * upwards and passes them to down, move or up. Once per frame beforeFrame lets waiting fingers
 * adopt a control, then runs keys and tilt through holdWhile and holdKey. Fingers and keys sit in
 * two lists, where each entry's claim says what it may still do and its scene stamp says which
 * load it began in. Both entry points call dropLeftScene first, so no entry goes on holding an
 * object from a scene that has gone.
 */
#include "client/InputRouter.h"

#include <algorithm>
#include <optional>

#include "platform/PlayerInput.h"

namespace client {

using engine::GameObject;
using engine::Holder;

namespace {

// Holders: the mouse is finger 0, touches count from 1, keys from far below, the tilt's two
// sides below them.
constexpr Holder kMouse = 0;
// A binding's holder is this minus its index in kKeys, so six bindings use -1000 to -1005 and stay
// clear of the tilt's ids.
constexpr Holder kKeyBase = -1000;
constexpr Holder kTiltLeft = -2000;
constexpr Holder kTiltRight = -2001;

/// Whether a pointer on the object does something: a button, a slider, a riding control
/// or a drag area.
bool reacts(GameObject o) {
    if (o.get<engine::Button>().get() || o.get<engine::Slider>().get() ||
        o.get<engine::Control>().get())
        return true;
    const engine::Visual* v = o.get<engine::Visual>().get();
    return v && v->role == engine::UiRole::DragArea;
}

/// The topmost rectangle under a point that takes it: what reacts there (a label on a
/// button stands for its button), or an open panel that swallows the touch.
std::optional<UiHit> topmostAt(const std::vector<UiHit>& hits, float x, float y) {
    // The list is walked from its end, so the last rectangle wins where several overlap.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (!it->object.exists() || !it->object.activeInHierarchy()) continue;
        if (x < it->x || x > it->x + it->w || y < it->y || y > it->y + it->h) continue;
        for (GameObject at = it->object; at.exists(); at = at.parent()) {
            if (reacts(at)) {
                UiHit found = *it;
                found.object = at;
                return found;
            }
        }
        const engine::Visual* v = it->object.get<engine::Visual>().get();
        // With nothing reacting among its ancestors, a rectangle stops the press only if it is
        // opaque enough to see. At an alpha of 0.05 or less the search goes on to what lies
        // beneath.
        if (v && v->color[3] > 0.05f) return *it;
    }
    return std::nullopt;
}

// Maps x linearly across the rectangle and pins it at the ends. With hit.x 100, width 200 and a
// range of 0 to 10, x = 150 gives f = 0.25 and a value of 2.5. The minimum width of 1 avoids
// dividing by zero.
float sliderValue(const engine::Slider& s, const UiHit& hit, float x) {
    float f = std::clamp((x - hit.x) / std::max(hit.w, 1.0f), 0.0f, 1.0f);
    return s.minValue() + f * (s.maxValue() - s.minValue());
}

// Either scancode holds the binding, and both share one holder, so letting go of one while the
// other is down releases nothing. The sign tells apart two controls on the same axis.
struct KeyBinding {
    SDL_Scancode a, b;
    engine::Axis axis;
    float sign;
};
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_UP, SDL_SCANCODE_W, engine::Axis::Throttle, 1},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_S, engine::Axis::Brake, 1},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_A, engine::Axis::Steer, -1},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D, engine::Axis::Steer, 1},
    {SDL_SCANCODE_E, SDL_SCANCODE_PAGEUP, engine::Axis::Lean, 1},
    {SDL_SCANCODE_Q, SDL_SCANCODE_PAGEDOWN, engine::Axis::Lean, -1},
};

}  // namespace

// Takes the first active control whose value has the same sign as the one asked for: -1 matches a
// control of value -0.5, since the product is positive. A control of value 0 never matches. The
// result is an empty object when none is on screen.
GameObject InputRouter::controlFor(engine::Axis axis, float sign) const {
    for (engine::Control* c : world_.componentsOfType<engine::Control>())
        if (c->axis == axis && c->value * sign > 0 && c->gameObject().activeInHierarchy())
            return c->gameObject();
    return {};
}

// The pointer leads into fingers_, so it is good only until an entry is added or erased.
InputRouter::Finger* InputRouter::finger(Holder holder) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.holder == holder; });
    return it == fingers_.end() ? nullptr : &*it;
}

// Entries are marked Left rather than erased. A key still down is then found again by holdWhile
// instead of counting as a fresh press, and the new scene's controls stay free until it is let go.
void InputRouter::dropLeftScene() {
    const uint64_t scene = world_.sceneLoads();
    for (Finger& f : fingers_) {
        if (f.scene == scene || f.claim == Claim::Left) continue;
        // What it held went with its scene; anything that survived the load is let go.
        if (f.object.exists()) engine::pointerUp(world_, f.object, f.holder);
        f.claim = Claim::Left;
        f.object = {};
    }
    for (Key& k : keys_) {
        if (k.scene == scene || k.claim == Claim::Left) continue;
        if (k.object.exists()) engine::pointerUp(world_, k.object, k.holder);
        k.claim = Claim::Left;
        k.object = {};
    }
}

InputRouter::Took InputRouter::down(Holder holder, float x, float y,
                                    const std::vector<UiHit>& hits) {
    Finger f;
    f.holder = holder;
    f.x = x;
    f.y = y;
    f.scene = world_.sceneLoads();
    if (adShowing()) {
        // The ad takes the press: it closes, and the finger presses nothing it covered.
        ads_.close();
        f.claim = Claim::Ad;
        fingers_.push_back(f);
        return Took::Ad;
    }
    // A mouse press leaves a report already made for finger 0 in place, while a touch press is
    // reported regardless.
    if (holder != kMouse || !world_.input().hasReport(0))
        world_.input().report(int(holder), engine::TouchPhase::Began, {x, y});
    Took took = Took::Nothing;
    if (std::optional<UiHit> hit = topmostAt(hits, x, y)) {
        f.object = hit->object;
        f.hit = *hit;
        f.claim = reacts(f.object) ? Claim::Taken : Claim::Panel;
        took = f.claim == Claim::Panel                 ? Took::Panel
               : f.object.get<engine::Button>().get()  ? Took::Button
               : f.object.get<engine::Slider>().get()  ? Took::Slider
               : f.object.get<engine::Control>().get() ? Took::Control
                                                       : Took::Other;
        // The object is checked again after each engine call, because a press may remove the very
        // thing it landed on.
        engine::pointerDown(world_, f.object, holder);
        if (f.object.exists()) engine::pressButton(world_, f.object);
        if (engine::Slider* s = f.object.exists() ? f.object.get<engine::Slider>().get() : nullptr)
            engine::slide(world_, f.object, sliderValue(*s, f.hit, x));
    }
    // Stored even when nothing was hit: the claim is then still Waiting, which is what lets
    // beforeFrame offer the finger to adopt.
    fingers_.push_back(f);
    return took;
}

// Only a riding control can be adopted, so a button or slider that appears under a resting finger
// is not set off by it.
void InputRouter::adopt(Finger& f, const std::vector<UiHit>& hits) {
    std::optional<UiHit> hit = topmostAt(hits, f.x, f.y);
    if (!hit || !hit->object.get<engine::Control>().get()) return;
    // Off the panel that swallowed it, onto the control that showed under it.
    if (f.object.exists()) engine::pointerUp(world_, f.object, f.holder);
    f.object = hit->object;
    f.hit = *hit;
    f.claim = Claim::Taken;
    engine::pointerDown(world_, f.object, f.holder);
}

void InputRouter::move(Holder holder, float x, float y) {
    Finger* f = finger(holder);
    if (!f || f->claim == Claim::Ad) return;
    f->x = x;
    f->y = y;
    // An existing report is kept, so a Began is not overwritten by a Moved that follows it.
    if (!world_.input().hasReport(int(holder)))
        world_.input().report(int(holder), engine::TouchPhase::Moved, {x, y});
    if (f->claim != Claim::Taken || !f->object.exists()) return;
    // The value is measured against the rectangle stored at the press, so the drag goes on when
    // the finger strays outside it.
    if (engine::Slider* s = f->object.get<engine::Slider>().get())
        engine::slide(world_, f->object, sliderValue(*s, f->hit, x));
}

void InputRouter::up(Holder holder, float x, float y) {
    Finger* f = finger(holder);
    if (!f) return;
    // Copied and erased before any engine call, so the release works on its own data and the entry
    // is already gone by then.
    Finger gone = *f;
    std::erase_if(fingers_, [&](const Finger& g) { return g.holder == holder; });
    // A press taken by an ad was never reported as Began, so its end is not reported either.
    if (gone.claim == Claim::Ad) return;
    if (!world_.input().hasReport(int(holder)))
        world_.input().report(int(holder), engine::TouchPhase::Ended, {x, y});
    if (gone.object.exists()) engine::pointerUp(world_, gone.object, holder);
}

void InputRouter::releaseAll() {
    // The loops walk copies, so a change to either list during pointerUp cannot upset them.
    for (const Finger& f : std::vector<Finger>(fingers_))
        if (f.object.exists()) engine::pointerUp(world_, f.object, f.holder);
    fingers_.clear();
    for (const Key& k : std::vector<Key>(keys_))
        if (k.object.exists()) engine::pointerUp(world_, k.object, k.holder);
    keys_.clear();
}

InputRouter::Took InputRouter::handle(const SDL_Event& e, const InputView& view,
                                      const std::vector<UiHit>& hits) {
    dropLeftScene();
    const float w = float(view.width), h = float(view.height);
    // Scales points to pixels and flips y. In an 800 x 600 window with a 1600 x 1200 drawable, the
    // mouse at (200, 150) becomes (400, 900).
    auto mouseAt = [&](int mx, int my) {
        return std::pair{float(mx) * w / float(std::max(view.pointsWidth, 1)),
                         h - float(my) * h / float(std::max(view.pointsHeight, 1))};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also send a touch as mouse events under this id; skipping them keeps one
            // touch from pressing twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = mouseAt(e.button.x, e.button.y);
                up(kMouse, x, y);  // a lost button release never leaves a control held
                return down(kMouse, x, y, hits);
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
            float x = e.tfinger.x * w, y = h - e.tfinger.y * h;
            if (e.type == SDL_FINGERDOWN) return down(holder, x, y, hits);
            if (e.type == SDL_FINGERMOTION)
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
    return Took::Nothing;
}

void InputRouter::holdKey(Key& k, engine::Axis axis, float sign) {
    // The control was destroyed while its scene lives on, so the key looks for another one below.
    if (k.claim == Claim::Taken && !k.object.exists()) k.claim = Claim::Waiting;
    if (k.claim == Claim::Taken) {
        if (k.object.activeInHierarchy()) return;
        // Hidden: it stays held (and drives again when it shows) unless another control of
        // its axis is on screen now.
        GameObject shown = controlFor(axis, sign);
        if (!shown.exists()) return;
        engine::pointerUp(world_, k.object, k.holder);
        k.object = shown;
        engine::pointerDown(world_, k.object, k.holder);
        return;
    }
    // Claims of Ad and Left end here: such a key drives nothing until holdWhile erases its entry
    // on release.
    if (k.claim != Claim::Waiting) return;
    // Pressed while its control was hidden (or before the scene had one): taken once it shows.
    if (GameObject o = controlFor(axis, sign); o.exists()) {
        k.object = o;
        k.claim = Claim::Taken;
        engine::pointerDown(world_, o, k.holder);
    }
}

void InputRouter::holdWhile(Holder holder, bool pressed, engine::Axis axis, float sign) {
    auto it =
        std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.holder == holder; });
    if (!pressed) {
        if (it == keys_.end()) return;
        GameObject o = it->object;
        // Erasing the entry also ends an Ad or Left claim, so the next press starts afresh.
        keys_.erase(it);
        if (o.exists()) engine::pointerUp(world_, o, holder);
        return;
    }
    if (it == keys_.end()) {
        // A fresh press; under an ad it belongs to the ad until it is let go.
        Key k;
        k.holder = holder;
        k.claim = adShowing() ? Claim::Ad : Claim::Waiting;
        k.scene = world_.sceneLoads();
        keys_.push_back(k);
        // The push may have moved the vector's storage, so the iterator is taken again.
        it = keys_.end() - 1;
    }
    holdKey(*it, axis, sign);
}

void InputRouter::beforeFrame(const Uint8* keys, const std::vector<UiHit>& hits) {
    dropLeftScene();
    for (Finger& f : fingers_)
        if (f.claim == Claim::Waiting) adopt(f, hits);
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const KeyBinding& binding = kKeys[i];
        holdWhile(kKeyBase - Holder(i), keys[binding.a] || keys[binding.b], binding.axis,
                  binding.sign);
    }
    // The tilt is one more hand on the steering, pressing one side at a time.
    if (!world_.tiltSteering()) tiltSteer_.reset();
    // With tilt steering off the side is 0, and the two calls below let go of whatever the tilt
    // still held.
    const int side = world_.tiltSteering() ? tiltSteer_.update(tilt_) : 0;
    holdWhile(kTiltLeft, side < 0, engine::Axis::Steer, -1);
    holdWhile(kTiltRight, side > 0, engine::Axis::Steer, 1);
}

}  // namespace client
