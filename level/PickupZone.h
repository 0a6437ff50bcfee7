#pragma once
#include <optional>

#include "platform/Behaviour.h"

/// A pick-up zone of a career or stunt level: while the rider stays inside, the level's
/// progress bar shows and fills by the level's `value` per physics step (scaled by the time
/// scale); when the bar lands on exactly 200 in a level that has its pick-up here, the zone
/// retires and the mode's pick-up runs. Leaving shows the bar no more and sets it to 15. A
/// full bar retires the zone in any level.
class PickupZone : public engine::Behaviour {
public:
    /// The bar is full only on exact equality, so a slider whose maximum is 200 is expected.
    static constexpr float kFull = 200;
    /// Where the bar stands after the rider leaves a zone.
    static constexpr float kAfterLeaving = 15;

    void onTriggerStay(const engine::TriggerContact& other) override;
    void onTriggerExit(const engine::TriggerContact& other) override;
    void update() override;

protected:
    /// The running level's bar: its slider, the object that shows it and the fill per step.
    struct Bar {
        engine::Ref<engine::Slider>* slider;
        engine::GameObject* shown;
        float* fill;
    };
    /// Nothing when the scene has no level controller (reported by the mode).
    virtual std::optional<Bar> bar() = 0;
    /// Whether the selected level picks its passenger up in this zone.
    virtual bool picksUpHere() = 0;
    /// The mode's pick-up, after the zone retired.
    virtual void pickUp(const Bar& bar) = 0;

    /// Set once the zone has asked for its removal (which waits for the end of the frame): a
    /// later physics step of the same frame must not show the bar again or refill it.
    bool retired = false;

private:
    void retire();
};
