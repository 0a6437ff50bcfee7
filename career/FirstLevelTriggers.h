#pragma once
#include "platform/Behaviour.h"

/// Level index 0's first drop-off (on `trigger1`): the first passenger gets off, the next
/// client phones for 8 seconds, then the rider rides on towards the second pick-up.
class lvl1trigger2 : public engine::Behaviour {
    PILLION_BEHAVIOUR(lvl1trigger2)
public:
    void onTriggerEnter(const engine::TriggerContact& other) override;
    void reflect(engine::Reflector&) override {}

private:
    engine::Sequence dropoff();
    engine::Sequence call();
};

/// Level index 0's second pick-up (on `trigger2`): entering is enough, there is no bar.
class lvl1trigger3 : public engine::Behaviour {
    PILLION_BEHAVIOUR(lvl1trigger3)
public:
    void onTriggerEnter(const engine::TriggerContact& other) override;
    void reflect(engine::Reflector&) override {}

private:
    engine::Sequence pickup();
};
