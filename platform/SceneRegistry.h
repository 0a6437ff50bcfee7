#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

/// The scenes of the build: a name, a build index and the function that makes the scene's
/// objects. A scene may be known by name and index but not yet built (no function).
class SceneRegistry {
public:
    using Builder = std::function<void(World&)>;
    struct Scene {
        std::string name;
        int buildIndex = -1;
        Builder build;
    };
    void add(std::string name, int buildIndex, Builder build = {});
    const Scene* find(std::string_view name) const;
    const Scene* find(int buildIndex) const;
    const std::vector<Scene>& all() const { return scenes_; }

private:
    std::vector<Scene> scenes_;
};

}  // namespace engine
