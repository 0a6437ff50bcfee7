#pragma once
#include "platform/TypeRegistry.h"

/// Every behaviour class of the frontend subsystem, for tools that look types up by name.
void registerFrontendTypes(engine::TypeRegistry& registry);
