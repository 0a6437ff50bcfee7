#pragma once
#include "platform/Behaviour.h"

/// One listener volume serves the music and the effects alike, so with the music off the
/// engine and the countdown are silent too: while the volume is 0 the level screens show
/// `sign` (a muted speaker), so a silent game reads as a choice rather than a fault. It
/// changes no rule.
class MutedSign final : public engine::Behaviour {
    PILLION_BEHAVIOUR(MutedSign)
public:
    engine::GameObject sign;

    void update() override;
    void reflect(engine::Reflector& r) override;
};
