#pragma once
#include <string>

#include "platform/Behaviour.h"

/// The REPLAY button of a level's end panels: the ride just made plays again from its start
/// in a world of its own (see engine::RideRunner::show), whose rules run against a store
/// thrown away after and an ad network of its own. Nothing of the live level changes: no
/// store key, no ad call, no panel, no timer. And SHARE of the complete panel, shown where
/// the device can hand a ride on (the browser): the completed ride, as its ride file.
class RideReplay final : public engine::Behaviour {
    PILLION_BEHAVIOUR(RideReplay)
public:
    /// Replays shown so far, for scripts.
    int replays = 0;
    /// Whether the last replay reached the end the ride reached, and if not why.
    bool lastReplayed = false;
    std::string problem;

    /// SHARE of the complete panel: shown only where the device can share.
    engine::GameObject shareButton;
    int shares = 0;

    void start() override;
    void Replay();
    void Share();
    void reflect(engine::Reflector& r) override;
};
