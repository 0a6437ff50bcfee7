#pragma once
// A backend header that uses the engine below it: allowed.
#include "platform/Engine.h"
#include "platform/physics/Bodies.h"
