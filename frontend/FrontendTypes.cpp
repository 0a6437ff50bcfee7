#include "frontend/FrontendTypes.h"

void registerFrontendTypes(engine::TypeRegistry&) {}
