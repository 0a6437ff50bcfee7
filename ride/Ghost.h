#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

/// The ghost of the level's kept ride: the same bike, translucent and solid to nothing,
/// riding the kept ride again beside the player. The kept inputs are replayed once, as the
/// level starts, in a world of their own (see engine::RideRunner) into the bike's pose at
/// every physics step; after that each frame only places the ghost at the pose of the steps
/// the level has run, so it keeps the level's game time: it stands still while the game is
/// paused and never moves ahead of it. At each lap of a race and at the finish the delta
/// label says how far ahead ("-1.4 s") or behind ("+0.3 s") of the kept ride the player is.
/// Only a completed stunt or race ride on the same riding model, with the ghosts setting
/// on, rides as a ghost.
class Ghost final : public engine::Behaviour {
    PILLION_BEHAVIOUR(Ghost)
public:
    /// The ghost's looks, inactive until a kept ride shows: one child per vehicle of the
    /// player's bike (its Motorbike's vehicles, in their order), the one the kept ride rode
    /// at each step shown.
    engine::GameObject looks;
    std::vector<engine::GameObject> models;
    /// The delta against the kept ride, shown at each lap and at the finish.
    engine::Ref<engine::TextLabel> delta;
    /// Seconds the delta of a lap stays on screen (the finish's stays).
    float deltaSeconds = 3;

    // ---- What the ghost is doing, for scripts ----
    /// A kept ride rides as a ghost in this level.
    bool shown = false;
    /// Its time, in seconds from the level's start.
    float bestTime = 0;
    /// The steps of its track, and the step it stands at now.
    int trackSteps = 0;
    int step = 0;
    /// Why no ghost shows (no kept ride, the setting off, another riding model, ...).
    std::string why;

    void start() override;
    void update() override;
    void reflect(engine::Reflector& r) override;

    /// The kept ride's pose after `steps` physics steps (held at its last once it ended).
    struct Pose {
        engine::Vec3 position;
        engine::Quat rotation;
        int model = 0;
    };
    const std::vector<Pose>& track() const { return track_; }

private:
    void place(long long steps);
    void showDelta(double seconds, bool stays);

    std::vector<Pose> track_;
    std::vector<long long> laps_;  // the steps at which the kept ride counted each lap
    long long startSteps_ = 0;
    int shownModel_ = -1;
    int lapsSeen_ = 0;
    bool finished_ = false;
    double deltaUntil_ = -1;
};
