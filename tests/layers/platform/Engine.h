#pragma once
// An engine header that reaches up into the programs and across into a backend: the layer
// check refuses both.
#include "app/Program.h"
#include "platform/Engine.h"
#include "platform/physics/Bodies.h"
