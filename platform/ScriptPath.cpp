#include "platform/ScriptPath.h"

#include <vector>

namespace engine {

std::string scriptPath(World& world, GameObject object) {
    if (!object.exists()) return {};
    std::vector<GameObject> chain;
    for (GameObject at = object; at.exists(); at = at.parent()) chain.insert(chain.begin(), at);
    std::string path;
    // The runner takes the first namesake at each step: the path must lead back here.
    std::vector<GameObject> candidates = world.roots();
    for (GameObject step : chain) {
        const std::string& name = step.name();
        if (name.empty() || name.find_first_of(" \t\"#/") != std::string::npos) return {};
        GameObject first;
        for (GameObject c : candidates)
            if (c.name() == name) {
                first = c;
                break;
            }
        if (!(first == step)) return {};
        path += "/" + name;
        candidates = step.children();
    }
    return path;
}

}  // namespace engine
