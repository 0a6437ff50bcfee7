#pragma once
#include "level/PickupZone.h"

/// A career pick-up zone: the rider stays inside until the controller's shared progress bar
/// is full, then the client walks to the bike and the level's next stage opens.
class Lvl1Trigger : public PickupZone {
    PILLION_BEHAVIOUR(Lvl1Trigger)
public:
    void reflect(engine::Reflector& r) override;

private:
    std::optional<Bar> bar() override;
    bool picksUpHere() override;
    void pickUp(const Bar& bar) override;
};
