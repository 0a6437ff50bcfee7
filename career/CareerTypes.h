#pragma once
#include "platform/TypeRegistry.h"

/// Every behaviour class of the career subsystem, for tools that look types up by name.
void registerCareerTypes(engine::TypeRegistry& registry);
