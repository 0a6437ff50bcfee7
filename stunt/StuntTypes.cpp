#include "stunt/StuntTypes.h"

void registerStuntTypes(engine::TypeRegistry&) {}
