#pragma once
#include "platform/Behaviour.h"

/// A solid prop that tugs the rider towards itself when the rider runs into it.
class hitobjects : public engine::Behaviour {
    PILLION_BEHAVIOUR(hitobjects)
public:
    /// Size of the continuous force added on each collision.
    float force = 10;

    void onCollisionEnter(const engine::Collision& collision) override;
    void reflect(engine::Reflector& r) override;
};

/// A named marker the scene carries; it reacts to nothing.
class lvl2trigger1 : public engine::Behaviour {
    PILLION_BEHAVIOUR(lvl2trigger1)
public:
    void reflect(engine::Reflector&) override {}
};
