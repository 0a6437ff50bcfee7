#include "career/CareerTypes.h"

#include "career/Gamecontroller.h"

void registerCareerTypes(engine::TypeRegistry& r) { r.add<Gamecontroller>(); }
