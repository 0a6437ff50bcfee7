#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/scenario/Script.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

/// What a scenario target names: a type's instance and a path of fields, indices and child
/// names through it (`Gamecontroller.levels[2].time`, `Gamecontroller.playerUI/Pause`), an
/// object by its full path (`/Canvas/Pause`), or a probe the script made.
namespace app::scenario {

struct Accessor {
    bool index = false;
    std::string name;
    size_t at = 0;
};

struct TargetPath {
    std::string text;
    bool absolute = false;
    std::vector<std::string> absoluteNames;  // for /A/B/C
    std::string head;                        // type or probe name
    std::vector<Accessor> accessors;
    std::vector<std::string> children;
};

TargetPath parseTarget(const std::string& text, Problem& p);

/// What a target came to.
struct Resolved {
    enum class Kind { Nothing, Object, Part, Field } kind = Kind::Nothing;
    engine::GameObject object;
    engine::Component* part = nullptr;
    engine::FieldRef field;
    std::string why;          // for Nothing: what was missing
    bool noneActive = false;  // Nothing because none of a type's instances is active

    engine::GameObject asObject() const {
        if (kind == Kind::Object) return object;
        if (kind == Kind::Part && part) return part->gameObject();
        return {};
    }
};

Resolved nothing(std::string why);

/// Walks accessors and child names from a behaviour. A name the tables do not have is the
/// script's error; an empty handle, a short array or a missing child resolve to nothing.
Resolved walk(engine::World& world, engine::Behaviour* start, const TargetPath& t, Problem& p);

/// The target's part of type T: the part itself, or that part of the target's object.
template <class T>
T* partFrom(const Resolved& r) {
    if (r.kind == Resolved::Kind::Part)
        if (auto* t = dynamic_cast<T*>(r.part)) return t;
    engine::GameObject o = r.asObject();
    if (!o.exists()) return nullptr;
    return o.get<T>().get();
}

/// The tags a bare word in `enter`, `exit` and `collide` names an anonymous probe by.
bool isTagWord(const std::string& s);

/// Resolves a script's targets in one world, and keeps the probes the script made there.
class Targets {
public:
    Targets(engine::World& world, const engine::TypeRegistry& types, Problem& problem)
        : world_(world), types_(types), p_(problem) {}

    /// What a target names now; nothing (with the reason in `why`) when it names nothing
    /// that exists, and a problem when the script named something that cannot be.
    /// `noneActiveIsNothing`: a type with several instances none of which is active in the
    /// hierarchy names nothing (for `expect ... exists`, where "is there one to speak of" is
    /// the question) instead of being the script's error.
    Resolved resolve(const std::string& text, bool noneActiveIsNothing = false);
    /// A target that must name something that exists.
    Resolved need(const std::string& text);
    engine::GameObject needObject(const std::string& text);
    template <class T>
    T* needPart(const std::string& text, const char* kind) {
        Resolved r = need(text);
        if (p_) return nullptr;
        T* t = partFrom<T>(r);
        if (!t) p_.fail(text + " has no " + kind);
        return t;
    }
    /// The behaviour whose operation `call` runs: the target itself, or for a scene object
    /// (or another part) the first behaviour on that object that has the operation.
    engine::Behaviour* operationOwner(const std::string& text, const std::string& op);

    /// Checks a target's type and field names against the type's own table, before any
    /// instance exists. Returns what the target ends on, when the names show it.
    std::optional<engine::FieldRef::Kind> checkNames(const TargetPath& t);

    /// The body a trigger or collision command brings: a named probe, the anonymous probe
    /// of a tag word (made on first use), or a scene object.
    engine::GameObject body(const std::string& token);
    /// `body NAME TAG X Y Z`: a named probe; a name whose probe still exists is taken.
    bool probeExists(const std::string& name) const;
    void makeNamedProbe(const std::string& name, const std::string& tag, engine::Vec3 at) {
        probes_[name] = makeProbe(name, tag, at);
    }
    /// The app ended: probe names stay known and read as gone, until a new `body` makes them
    /// again; anonymous probes are made afresh.
    void forgetAnonymousProbes() { anonymous_.clear(); }

private:
    engine::GameObject makeProbe(const std::string& name, const std::string& tag, engine::Vec3 at);

    engine::World& world_;
    const engine::TypeRegistry& types_;
    Problem& p_;
    std::map<std::string, engine::GameObject> probes_;
    std::map<std::string, engine::GameObject> anonymous_;
};

}  // namespace app::scenario
