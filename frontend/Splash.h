#pragma once
#include "platform/Behaviour.h"

/// The first scene: shows the splash screen for a fixed time, then opens the main menu.
class Splash : public engine::Behaviour {
    PILLION_BEHAVIOUR(Splash)
public:
    void start() override;
    void reflect(engine::Reflector&) override {}

private:
    engine::Sequence loading();
};
