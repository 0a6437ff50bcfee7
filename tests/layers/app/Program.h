#pragma once
// A program that uses the engine and a backend: allowed.
#include "Local.h"
#include "platform/Engine.h"
#include "platform/physics/Bodies.h"
