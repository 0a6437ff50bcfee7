/*
 * Adds the nine concrete career behaviours to the registry it is given; the base class DropOff is
 * absent because it is abstract and cannot be created.
 */
#include "career/CareerTypes.h"

#include "career/DropTriggers.h"
#include "career/FirstLevelTriggers.h"
#include "career/Gamecontroller.h"
#include "career/Lvl1Trigger.h"
#include "career/Nudges.h"

void registerCareerTypes(engine::TypeRegistry& r) {
    r.add<Gamecontroller>();
    r.add<Lvl1Trigger>();
    r.add<Droptriggerlvl1>();
    r.add<lvltrigger4>();
    r.add<lvlcompletetrigger>();
    r.add<lvl1trigger2>();
    r.add<lvl1trigger3>();
    r.add<hitobjects>();
    r.add<lvl2trigger1>();
}
