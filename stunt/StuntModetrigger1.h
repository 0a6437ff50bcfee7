#pragma once
#include "level/PickupZone.h"

/// The pick-up point of stunt level index 3: the rider stays inside until the controller's
/// progress bar is full, then the passenger's walk to the bike starts. The zone removes itself
/// once the bar is full, in any level.
class StuntModetrigger1 : public PickupZone {
    PILLION_BEHAVIOUR(StuntModetrigger1)
public:
    void reflect(engine::Reflector& r) override;

private:
    std::optional<Bar> bar() override;
    bool picksUpHere() override;
    void pickUp(const Bar& bar) override;
};
