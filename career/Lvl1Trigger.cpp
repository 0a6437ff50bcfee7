/*
 * Ties a pick-up zone to the career controller: lends it the controller's bar, limits it to
 * certain levels, and on pick-up starts the walk and activates the level's next trigger.
 */
#include "career/Lvl1Trigger.h"

#include "career/Gamecontroller.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"

std::optional<PickupZone::Bar> Lvl1Trigger::bar() {
    Gamecontroller& gc = *Gamecontroller::instance;
    // Addresses of the controller's own fields, so zones share one progress value.
    return Bar{&gc.Slider, &gc.Slider1, &gc.value};
}

bool Lvl1Trigger::picksUpHere() {
    int level = Gamemanager::instance->Selectedlevel;
    // Index 4 is refused; an index added here may need a case in pickUp too.
    return level == 0 || level == 1 || level == 2 || level == 3 || level == 5;
}

void Lvl1Trigger::pickUp(const Bar& bar) {
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.walking();
    (*bar.slider)->setValue(0);
    // Level 0's first drop-off is opened by the walk itself.
    switch (int(Gamemanager::instance->Selectedlevel)) {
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
    bar.shown->setActive(false);
}

void Lvl1Trigger::reflect(engine::Reflector& r) {
    // The inherited `retired` is reflected under a different name.
    r.field("pickedUp", retired);
}
