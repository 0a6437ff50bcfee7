#pragma once
#include "platform/Behaviour.h"

/// What the two passenger drop-offs share: hold the bike, fade the screen, show the
/// passenger at the destination 3 seconds later and complete the level 2 seconds after
/// that. The sequences belong to the drop-off itself.
class DropOff : public engine::Behaviour {
protected:
    /// The rider has arrived: everything from hiding the controls on.
    void arrive();
    /// Swaps the seated passenger for the one standing at the destination.
    virtual void changeSeats() = 0;

private:
    engine::Sequence dropoff();
    engine::Sequence completion();
};

/// The drop-off of the level indexes 1, 2, 3 and 5, carried by the controller's stage
/// objects `lvl2trigger2`, `lvl3trigger2`, `lvl4trigger1` and `lvl6trigger1`.
class Droptriggerlvl1 final : public DropOff {
    PILLION_BEHAVIOUR(Droptriggerlvl1)
public:
    void onTriggerEnter(const engine::TriggerContact& other) override;
    void reflect(engine::Reflector&) override {}

private:
    void changeSeats() override;
};

/// The last drop-off of level index 0 (on `trigger3`): the second passenger gets off.
class lvltrigger4 final : public DropOff {
    PILLION_BEHAVIOUR(lvltrigger4)
public:
    void onTriggerEnter(const engine::TriggerContact& other) override;
    void reflect(engine::Reflector&) override {}

private:
    void changeSeats() override;
};

/// Completes the level on the spot: no passenger, no fade, no wait.
class lvlcompletetrigger final : public engine::Behaviour {
    PILLION_BEHAVIOUR(lvlcompletetrigger)
public:
    void onTriggerEnter(const engine::TriggerContact& other) override;
    void reflect(engine::Reflector&) override {}
};
