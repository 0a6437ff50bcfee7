/*
 * Adds the stunt behaviours to the registry passed in; a new class needs its own line here to be
 * found by name.
 */
#include "stunt/StuntTypes.h"

#include "stunt/BikeChange.h"
#include "stunt/Finish.h"
#include "stunt/LevelFailedTrigger.h"
#include "stunt/StuntController.h"
#include "stunt/StuntModetrigger1.h"

void registerStuntTypes(engine::TypeRegistry& r) {
    r.add<StuntController>();
    r.add<Finish>();
    r.add<LevelFailedTrigger>();
    r.add<StuntModetrigger1>();
    r.add<bikechange>();
    r.add<bikechange2>();
    r.add<bikechange3>();
    r.add<bikechange4>();
}
