#pragma once
#include <string>
#include <vector>

#include "platform/World.h"

/// Every handle of a behaviour's table that points at nothing, by its path, and every array
/// without entries: what a scene test runs over a controller to show the scene wired it all.
inline std::vector<std::string> unwiredFields(engine::Behaviour& behaviour) {
    std::vector<std::string> missing;
    engine::walkFields(behaviour, [&](const std::string& path, const engine::FieldRef& ref) {
        using Kind = engine::FieldRef::Kind;
        if (ref.kind == Kind::Object && !static_cast<engine::GameObject*>(ref.ptr)->exists())
            missing.push_back(path);
        else if (ref.kind == Kind::Part && !engine::resolveComponent(ref.serialOf(ref.ptr)))
            missing.push_back(path);
        else if (ref.kind == Kind::Array && ref.size(ref.ptr) == 0)
            missing.push_back(path + " (empty)");
    });
    return missing;
}
