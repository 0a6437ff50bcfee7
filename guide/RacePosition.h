#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Component.h"

/// The race HUD's place read-out ("1st", "2nd", ...): how many of the rivals that are out on
/// the track have come further round it than the player's bike. Each rival is measured along
/// its own path, and the bike along the same path, both with the laps they have gone round,
/// so a rival a lap down never counts as ahead. A read-out only: it decides nothing.
class RacePosition : public engine::Behaviour {
    PILLION_BEHAVIOUR(RacePosition)
public:
    engine::GameObject bike;
    /// Every rival of the scene; those not active in the hierarchy are not in this race.
    std::vector<engine::GameObject> rivals;
    engine::Ref<engine::TextLabel> label;

    /// The place shown, from 1.
    int place = 1;

    void update() override;
    void reflect(engine::Reflector& r) override;

private:
    struct Track {
        bool started = false;
        float rival = 0, bike = 0;  // last distances along the path
        int rivalLaps = 0, bikeLaps = 0;
    };
    std::vector<Track> tracks_;
};
