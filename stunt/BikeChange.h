#pragma once
#include "platform/Behaviour.h"

// The vehicle swaps of a stunt course: each volume switches one vehicle of the stunt
// controller off, then another on, whenever the rider's body enters it. Nothing else changes:
// the new vehicle is not moved and the bike body keeps its motion.

/// The selected bike gives way to `bike1`.
class bikechange : public engine::Behaviour {
    PILLION_BEHAVIOUR(bikechange)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
    void reflect(engine::Reflector&) override {}
};

/// The selected bike gives way to `bike2`.
class bikechange2 : public engine::Behaviour {
    PILLION_BEHAVIOUR(bikechange2)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
    void reflect(engine::Reflector&) override {}
};

/// `bike2` gives way to `bike3`.
class bikechange3 : public engine::Behaviour {
    PILLION_BEHAVIOUR(bikechange3)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
    void reflect(engine::Reflector&) override {}
};

/// `bike3` gives way to `bike1`.
class bikechange4 : public engine::Behaviour {
    PILLION_BEHAVIOUR(bikechange4)
public:
    void onTriggerEnter(const engine::TriggerContact& contact) override;
    void reflect(engine::Reflector&) override {}
};
