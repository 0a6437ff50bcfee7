/*
 * Registers the race controller, the trigger holder and the three trigger behaviours by type.
 */
#include "race/RaceTypes.h"

#include "race/RaceController.h"
#include "race/RaceTriggers.h"

void registerRaceTypes(engine::TypeRegistry& r) {
    r.add<RaceController>();
    r.add<Race_Trigger>();
    r.add<racetrigger1>();
    r.add<LevelComplete>();
    r.add<Enemylap>();
}
