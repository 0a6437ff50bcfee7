#pragma once
#include <string>

#include "platform/World.h"

namespace engine {

/// The script target that names `object`: its path of names from its scene root
/// ("/Canvas/PlayerUI/Accelerate"), or empty when the path would not find this very object
/// (a name with blanks or slashes, or an earlier namesake on the way).
std::string scriptPath(World& world, GameObject object);

}  // namespace engine
