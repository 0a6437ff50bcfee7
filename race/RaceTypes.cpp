#include "race/RaceTypes.h"

void registerRaceTypes(engine::TypeRegistry&) {}
