#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"

namespace engine {

/// The behaviour classes of the program by name, so tools (the scenario runner) can check a
/// type or field name before any instance exists. Made from the classes' own declarations.
class TypeRegistry {
public:
    bool has(std::string_view name) const {
        const auto& all = declaredBehaviours();
        return all.find(name) != all.end();
    }
    /// A detached instance, for reading its reflection table.
    std::unique_ptr<Behaviour> prototype(std::string_view name) const {
        const auto& all = declaredBehaviours();
        auto it = all.find(name);
        return it == all.end() ? nullptr : it->second();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [n, f] : declaredBehaviours()) out.push_back(n);
        return out;
    }
};

}  // namespace engine
