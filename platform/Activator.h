#pragma once
#include "platform/Behaviour.h"

namespace engine {

/// Lets a control show or hide an object (a panel's close button, a pause button that also
/// opens the pause panel): the UI's own wiring, holding no rule of the game.
class Activator final : public Behaviour {
    PILLION_BEHAVIOUR(Activator)
public:
    /// The object switched; its own object when left empty.
    GameObject target;

    void Show() { subject().setActive(true); }
    void Hide() { subject().setActive(false); }
    void reflect(Reflector& r) override {
        r.field("target", target);
        r.op("Show", &Activator::Show);
        r.op("Hide", &Activator::Hide);
    }

private:
    GameObject subject() const { return target.exists() ? target : gameObject(); }
};

}  // namespace engine
