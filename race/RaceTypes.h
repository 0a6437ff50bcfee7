#pragma once
#include "platform/TypeRegistry.h"

/// Every behaviour class of the race subsystem, for tools that look types up by name.
void registerRaceTypes(engine::TypeRegistry& registry);
