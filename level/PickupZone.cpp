/*
 * Fills a shared bar while the player stays in the trigger and retires the zone once it is full.
 * Derived modes supply the bar and the pick-up itself.
 */
#include "level/PickupZone.h"

#include "platform/Handles.h"

void PickupZone::retire() {
    retired = true;
    gameObject().destroy();  // goes at the end of the frame; the rest of this step still runs
}

void PickupZone::onTriggerStay(const engine::TriggerContact& other) {
    if (retired || !other.gameObject.compareTag("Player")) return;
    std::optional<Bar> b = bar();
    if (!b) return;
    b->shown->setActive(true);
    log("yes");
    engine::Ref<engine::Slider>& slider = *b->slider;
    // From 15, a fill of 0.5 at time scale 1 reaches 200 after 370 steps.
    slider->setValue(slider->value() + *b->fill * timeScale());
    if (picksUpHere() && slider->value() == kFull) {
        // Retiring comes first, so `retired` is already set while the mode's pick-up runs.
        retire();
        pickUp(*b);
    }
}

void PickupZone::onTriggerExit(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    std::optional<Bar> b = bar();
    if (!b) return;
    b->shown->setActive(false);
    log("yes");
    (*b->slider)->setValue(kAfterLeaving);
}

void PickupZone::update() {
    std::optional<Bar> b = bar();
    if (b && (*b->slider)->value() == kFull) retire();
}
