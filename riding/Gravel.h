#pragma once
#include "platform/Behaviour.h"

/// A loose surface, as a run-off's gravel trap: rolling wheels on it are held back in
/// proportion to their speed, so a bike ridden in flat out slows to a crawl, and one at a
/// crawl is hardly held. Read by the riding model off the collider its wheels stand on.
class Gravel final : public engine::Behaviour {
    PILLION_BEHAVIOUR(Gravel)
public:
    /// The share of the wheels' speed it takes away each second.
    float drag = 1.6f;

    void reflect(engine::Reflector& r) override { r.field("drag", drag); }
};
