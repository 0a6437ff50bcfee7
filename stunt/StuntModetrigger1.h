#pragma once
#include "platform/Behaviour.h"

/// The pick-up point of stunt level index 3: the rider stays inside until the controller's
/// progress bar is full, then the passenger's walk to the bike starts. The zone removes itself
/// once the bar is full, in any level.
class StuntModetrigger1 : public engine::Behaviour {
    PILLION_BEHAVIOUR(StuntModetrigger1)
public:
    void onTriggerStay(const engine::TriggerContact& contact) override;
    void onTriggerExit(const engine::TriggerContact& contact) override;
    void update() override;
    void reflect(engine::Reflector& r) override;

private:
    void remove();
    /// Set once the zone has asked for its removal: a later physics step of the same frame
    /// must not show the bar again or refill it.
    bool removing = false;
};
