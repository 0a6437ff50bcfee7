/*
 * Keeps the scenes in a list, in the order first added, and searches it from the front.
 */
#include "platform/SceneRegistry.h"

namespace engine {

// ---------------------------------------------------------------- SceneRegistry

void SceneRegistry::add(std::string name, int buildIndex, Builder build) {
    for (Scene& s : scenes_) {
        // A known name is updated in place, so names stay unique.
        if (s.name == name) {
            s.buildIndex = buildIndex;
            s.build = std::move(build);
            return;
        }
    }
    scenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

// The pointer aims into the vector: a later add() may leave it dangling.
const SceneRegistry::Scene* SceneRegistry::find(std::string_view name) const {
    for (const Scene& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

// If scenes share an index, the first added wins.
const SceneRegistry::Scene* SceneRegistry::find(int buildIndex) const {
    for (const Scene& s : scenes_)
        if (s.buildIndex == buildIndex) return &s;
    return nullptr;
}

}  // namespace engine
