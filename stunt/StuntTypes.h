#pragma once
#include "platform/TypeRegistry.h"

/// Every behaviour class of the stunt subsystem, for tools that look types up by name.
void registerStuntTypes(engine::TypeRegistry& registry);
