#pragma once
#include "platform/Behaviour.h"

class Gamecontroller;

/// A career pick-up zone: the rider stays inside until the controller's shared progress bar
/// lands on exactly 200, then the client walks to the bike and the level's next stage opens.
class Lvl1Trigger : public engine::Behaviour {
    PILLION_BEHAVIOUR(Lvl1Trigger)
public:
    /// The bar is full only on exact equality, so a slider whose maximum is 200 is expected.
    static constexpr float kFull = 200;
    /// Where the bar stands after the rider leaves a zone.
    static constexpr float kAfterLeaving = 15;

    void onTriggerStay(const engine::TriggerContact& other) override;
    void onTriggerExit(const engine::TriggerContact& other) override;
    void update() override;
    void reflect(engine::Reflector& r) override;

private:
    void pickUp(Gamecontroller& gc, int level);

    /// Set by the pick-up: the zone is on its way out (removal waits for the end of the
    /// frame) and must not show the bar again in a second physics step of the same frame.
    bool pickedUp = false;
};
