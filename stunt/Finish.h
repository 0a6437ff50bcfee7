#pragma once
#include "platform/Behaviour.h"

/// The solid finish object at the end of a stunt course. The rider's arrival plays the
/// effect, swaps the riding figure for the finish model and silences the engine; five scaled
/// seconds later the level-complete panel is shown, unless the level has ended another way by
/// then (a time-out or a failure volume, before the arrival or during the wait).
class Finish : public engine::Behaviour {
    PILLION_BEHAVIOUR(Finish)
public:
    engine::GameObject particleeffect;

    void onCollisionEnter(const engine::Collision& collision) override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Sequence completion();
};
