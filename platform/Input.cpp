/*
 * Queues finger reports between frames and turns them into the touches a frame sees, while axis
 * values are summed on demand from the held controls. An accepted report reaches observers at
 * once, but the touches only at the next beginFrame.
 */
#include "platform/Input.h"

#include <algorithm>

#include "platform/Control.h"
#include "platform/World.h"

namespace engine {

bool Input::report(int fingerId, TouchPhase phase, Vec2 position) {
    if (hasReport(fingerId)) return false;
    reports_.push_back({fingerId, phase, position});
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.finger = fingerId;
    e.phase = phase;
    e.position = position;
    notify(e);
    return true;
}

bool Input::hasReport(int fingerId) const {
    return std::any_of(reports_.begin(), reports_.end(),
                       [&](const Report& r) { return r.fingerId == fingerId; });
}

void Input::beginFrame() {
    for (const Report& r : reports_) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == r.fingerId; });
        if (it == touches_.end()) {
            Touch t;
            t.fingerId = r.fingerId;
            t.position = r.position;
            t.phase = r.phase;
            touches_.push_back(t);
        } else {
            // Taken before the position is overwritten, or it would be zero: x going from 100 to
            // 130 gives 30.
            it->deltaPosition = {r.position.x - it->position.x, r.position.y - it->position.y};
            it->position = r.position;
            it->phase = r.phase;
        }
    }
    reports_.clear();
}

void Input::endFrame() {
    // Runs first, because the loop below overwrites the phases tested here.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

float Input::axis(Axis axis) const {
    if (axis == Axis::None) return 0;  // what a control of an unknown name drives: nothing
    float sum = 0;
    for (const Control* c : held_)
        if (c->axis == axis && c->gameObject().activeInHierarchy()) sum += c->value;
    // Opposite values cancel, and 0.8 with 0.7 gives 1, not 1.5.
    return std::clamp(sum, -1.0f, 1.0f);
}

void Input::hold(Control& control) {
    // A control listed twice would count twice in axis().
    if (std::find(held_.begin(), held_.end(), &control) == held_.end()) held_.push_back(&control);
}

void Input::forget(Control& control) {
    // axis() dereferences these bare pointers, so a control must be forgotten before it is
    // destroyed.
    std::erase(held_, &control);
}

void Input::clear() {
    // Held controls and observers stay.
    touches_.clear();
    reports_.clear();
}

}  // namespace engine
