#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"

namespace engine {

/// The behaviour classes of the game by name, so tools (the scenario runner) can check a
/// type or field name before any instance exists.
class TypeRegistry {
public:
    template <class T>
    void add() {
        factories_[T::kTypeName] = [] {
            auto made = std::make_unique<T>();
            PartInit::init(*made);
            return made;
        };
    }
    bool has(std::string_view name) const { return factories_.find(name) != factories_.end(); }
    /// A detached instance, for reading its reflection table.
    std::unique_ptr<Behaviour> prototype(std::string_view name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [n, f] : factories_) out.push_back(n);
        return out;
    }

private:
    std::map<std::string, std::function<std::unique_ptr<Behaviour>()>, std::less<>> factories_;
};

}  // namespace engine
