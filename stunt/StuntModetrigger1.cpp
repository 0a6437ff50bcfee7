/*
 * Fits a pick-up zone to the stunt controller, borrowing its progress bar and clearing that bar
 * before the passenger starts walking.
 */
#include "stunt/StuntModetrigger1.h"

#include "platform/Handles.h"
#include "progress/Gamemanager.h"
#include "stunt/StuntController.h"

std::optional<PickupZone::Bar> StuntModetrigger1::bar() {
    StuntController* level = StuntController::running();
    if (!level) return std::nullopt;
    // These point into the controller, so the progress value lives there and not in the zone.
    return Bar{&level->Slider, &level->Slider1, &level->value};
}

bool StuntModetrigger1::picksUpHere() {
    return Gamemanager::instance->StuntSelectedlevel == 3;
}

void StuntModetrigger1::pickUp(const Bar& bar) {
    (*bar.slider)->setValue(0);
    bar.shown->setActive(false);
    if (StuntController* level = StuntController::running()) level->walking();
}

void StuntModetrigger1::reflect(engine::Reflector& r) {
    r.field("removing", retired);
}
