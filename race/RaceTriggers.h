#pragma once
#include "platform/Behaviour.h"

/// Holds the three volumes of the race track, which arm and disarm each other so that a lap
/// counts only when the player has passed the checkpoint since the last counted lap.
class Race_Trigger : public engine::Behaviour {
    PILLION_BEHAVIOUR(Race_Trigger)
public:
    static engine::StaticRef<Race_Trigger> instance;

    engine::GameObject trigger1;  ///< the checkpoint
    engine::GameObject trigger2;  ///< the player's finish line
    engine::GameObject trigger3;  ///< the rivals' finish line

    void awake() override;
    void reflect(engine::Reflector& r) override;
};

/// The checkpoint: the player passing it arms the player's finish; a rival passing it while
/// it is armed arms the rivals' finish.
class racetrigger1 : public engine::Behaviour {
    PILLION_BEHAVIOUR(racetrigger1)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
};

/// The player's finish line: counts a lap, wins the race on the last one, and hands over to
/// the checkpoint again.
class LevelComplete : public engine::Behaviour {
    PILLION_BEHAVIOUR(LevelComplete)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
};

/// The rivals' finish line: every rival entry counts, and the race is lost once the count
/// passes the level's laps.
class Enemylap : public engine::Behaviour {
    PILLION_BEHAVIOUR(Enemylap)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
};
