#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/World.h"

/// Lists every handle of a reflection table that points at nothing, by its path: what a
/// scene test runs over a controller to show the scene wired every field.
class UnwiredFields : public engine::Reflector {
public:
    std::vector<std::string> missing;

protected:
    void onField(std::string_view name, engine::FieldRef ref) override {
        check(std::string(name), ref);
    }

private:
    void check(const std::string& path, const engine::FieldRef& ref) {
        using Kind = engine::FieldRef::Kind;
        switch (ref.kind) {
            case Kind::Object:
                if (!static_cast<engine::GameObject*>(ref.ptr)->exists()) missing.push_back(path);
                break;
            case Kind::Part:
                if (!engine::resolveComponent(ref.serialOf(ref.ptr))) missing.push_back(path);
                break;
            case Kind::Array:
                if (ref.size(ref.ptr) == 0) missing.push_back(path + " (empty)");
                for (size_t i = 0; i < ref.size(ref.ptr); ++i)
                    check(path + "[" + std::to_string(i) + "]", ref.element(ref.ptr, i));
                break;
            case Kind::Record: {
                UnwiredFields inner;
                ref.reflect(ref.ptr, inner);
                for (const std::string& m : inner.missing) missing.push_back(path + "." + m);
                break;
            }
            default:
                break;
        }
    }
};
