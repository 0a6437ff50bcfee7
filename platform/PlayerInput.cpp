#include "platform/PlayerInput.h"

namespace engine {

namespace {

void tellBehaviours(World& world, GameObject o, bool down) {
    // One pointer event is one operation of the player's: what its callbacks write is
    // committed together.
    World::Operation op(world);
    // Collected first: a callback may add or remove parts.
    std::vector<Serial> parts;
    for (auto& c : world.object(o.serial())->components) parts.push_back(c->serial());
    for (Serial s : parts) {
        auto* b = dynamic_cast<Behaviour*>(world.component(s));
        if (!b || !b->enabled || !o.activeInHierarchy()) continue;
        if (down)
            b->onPointerDown();
        else
            b->onPointerUp();
    }
}

InputEvent event(InputEvent::Kind kind, GameObject target, float value) {
    InputEvent e;
    e.kind = kind;
    e.target = target;
    e.value = value;
    return e;
}

}  // namespace

void pointerDown(World& world, GameObject o, Holder holder) {
    if (!o.exists()) return;
    Control* control = o.get<Control>().get();
    if (!control && !o.activeInHierarchy()) return;
    // A second finger on a control already held changes nothing a recording must keep.
    if (control ? control->press(holder) : true)
        world.input().notify(event(InputEvent::Kind::PointerDown, o, 0));
    tellBehaviours(world, o, true);
}

void pointerUp(World& world, GameObject o, Holder holder) {
    if (!o.exists()) return;
    Control* control = o.get<Control>().get();
    bool active = o.activeInHierarchy();
    // With a control, the result of its release alone decides the notification, even on an
    // inactive object; without one, the active state does.
    if (control ? control->release(holder) : active)
        world.input().notify(event(InputEvent::Kind::PointerUp, o, 0));
    if (active) tellBehaviours(world, o, false);
}

bool pressButton(World& world, GameObject o) {
    Button* b = o.exists() ? o.get<Button>().get() : nullptr;
    if (!b || !o.activeInHierarchy() || !b->interactable) return false;
    // Notified before the click, so the observer hears the tap ahead of anything its bindings
    // cause.
    world.input().notify(event(InputEvent::Kind::Press, o, 0));
    b->click();
    return true;
}

bool slide(World& world, GameObject o, float value) {
    Slider* s = o.exists() ? o.get<Slider>().get() : nullptr;
    if (!s || !o.activeInHierarchy() || !s->interactable) return false;
    // The observer gets the value as requested, before the slider handles it.
    world.input().notify(event(InputEvent::Kind::Slide, o, value));
    s->setValue(value);
    return true;
}

}  // namespace engine
