#pragma once
#include "platform/Behaviour.h"

/// A trigger volume that fails the stunt level as soon as the rider's body enters it: a pit,
/// the water under a course, the ground beside a ramp.
class LevelFailedTrigger : public engine::Behaviour {
    PILLION_BEHAVIOUR(LevelFailedTrigger)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
    void reflect(engine::Reflector&) override {}
};
