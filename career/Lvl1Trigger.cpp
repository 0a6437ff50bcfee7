#include "career/Lvl1Trigger.h"

#include "career/Gamecontroller.h"
#include "platform/World.h"
#include "progress/Gamemanager.h"

void Lvl1Trigger::onTriggerStay(const engine::TriggerContact& other) {
    if (pickedUp || !other.gameObject.compareTag("Player")) return;
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.Slider1.setActive(true);
    log("yes");
    gc.Slider->setValue(gc.Slider->value() + gc.value * timeScale());
    // Each test reads the level and the bar afresh; a branch that fires empties the bar, so
    // no later one can fire in the same step.
    for (int level : {0, 1, 2, 3, 5}) {
        if (Gamemanager::instance->Selectedlevel == level && gc.Slider->value() == kFull)
            pickUp(gc, level);
    }
}

void Lvl1Trigger::pickUp(Gamecontroller& gc, int level) {
    pickedUp = true;
    gameObject().destroy();  // goes at the end of the frame; the rest of this step still runs
    gc.walking();
    gc.Slider->setValue(0);
    // Level 0's first drop-off is opened by the walk itself.
    switch (level) {
        case 1:
            gc.lvl2trigger2.setActive(true);
            break;
        case 2:
            gc.lvl3trigger2.setActive(true);
            break;
        case 3:
            gc.lvl4trigger1.setActive(true);
            break;
        case 5:
            gc.lvl6trigger1.setActive(true);
            break;
        default:
            break;
    }
    gc.Slider1.setActive(false);
}

void Lvl1Trigger::onTriggerExit(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.Slider1.setActive(false);
    log("yes");
    gc.Slider->setValue(kAfterLeaving);
}

void Lvl1Trigger::update() {
    // A full bar also retires a zone whose level has no pick-up branch.
    if (Gamecontroller::instance->Slider->value() == kFull) gameObject().destroy();
}

void Lvl1Trigger::reflect(engine::Reflector& r) {
    r.field("pickedUp", pickedUp);
}
