/*
 * Connects behaviours to their world and keeps the table of declared classes. A sequence registers
 * with its owner's world before its body runs, hands over its id at each wait and reports that id
 * when it ends. Without a world or an id its frame is destroyed at the first wait or at the end.
 * stampSites builds on walkFields to label handles with their place.
 */
#include "platform/Behaviour.h"

#include "platform/World.h"

namespace engine {

Sequence Sequence::promise_type::get_return_object() {
    if (World* w = owner->world()) w->registerSequence(*this);
    return {};
}

// The frame stays suspended at its end, so something must free it: a registered sequence is
// reported to the world by id, any other is destroyed here.
void Sequence::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    World* w = h.promise().owner->world();
    if (w && h.promise().id != 0) {
        w->sequenceFinished(h.promise().id);
    } else {
        h.destroy();
    }
}

void WaitAwaiter::await_suspend(coro::coroutine_handle<Sequence::promise_type> h) {
    World* w = h.promise().owner->world();
    if (!w || h.promise().id == 0) {
        // A stand-in's sequence (an empty handle was used): it never resumes.
        h.destroy();
        // The awaiter lived in the frame just destroyed, so seconds must not be read on this path.
        return;
    }
    w->scheduleWait(h.promise().id, seconds);
}

// ---------------------------------------------------------------- Behaviour services

float Behaviour::deltaTime() const {
    return runtime().deltaTime();
}
float Behaviour::fixedDeltaTime() const {
    return runtime().fixedDeltaTime();
}
float Behaviour::timeScale() const {
    return runtime().timeScale();
}
void Behaviour::setTimeScale(float scale) const {
    runtime().setTimeScale(scale);
}
void Behaviour::log(std::string_view line) const {
    runtime().log(line);
}
void Behaviour::logError(std::string_view line) const {
    runtime().logError(line);
}
void Behaviour::loadScene(std::string_view name) const {
    runtime().loadScene(name, false, typeName());
}
void Behaviour::loadSceneInBackground(std::string_view name) const {
    runtime().loadScene(name, true, typeName());
}
void Behaviour::loadScene(int buildIndex) const {
    runtime().loadScene(buildIndex, false, typeName());
}
int Behaviour::activeSceneBuildIndex() const {
    return runtime().activeSceneBuildIndex();
}
void Behaviour::invoke(std::string_view op, double delay) const {
    if (world()) world()->invoke(const_cast<Behaviour&>(*this), op, delay);
}

// ---------------------------------------------------------------- declared classes

namespace {
// Filled while the program starts, by the classes' own declarations, and only read after.
std::map<std::string, BehaviourFactory, std::less<>>& declared() {
    // Built on first use, so a class declared during static initialisation finds the map ready
    // whatever order the source files start in.
    static std::map<std::string, BehaviourFactory, std::less<>> classes;
    return classes;
}
}  // namespace

bool declareBehaviour(const char* name, BehaviourFactory make) {
    // emplace keeps the first factory when a name is declared twice; the returned true gives
    // kDeclared a value to be initialised with.
    declared().emplace(name, make);
    return true;
}

const std::map<std::string, BehaviourFactory, std::less<>>& declaredBehaviours() {
    return declared();
}

// ---------------------------------------------------------------- reflection helpers

namespace {

// Walks depth first, a container before its contents: an array slots of two records with a field
// label visits slots, slots[0], slots[0].label, slots[1], slots[1].label.
class PathWalker : public Reflector {
public:
    PathWalker(std::string prefix, const FieldVisitor& visit)
        : prefix_(std::move(prefix)), visit_(visit) {}

protected:
    void onField(std::string_view name, FieldRef ref) override {
        walk(prefix_.empty() ? std::string(name) : prefix_ + "." + std::string(name), ref);
    }

private:
    void walk(const std::string& path, const FieldRef& ref) {
        visit_(path, ref);
        if (ref.kind == FieldRef::Kind::Array) {
            // Counted once, after the array's own visit, so a visitor must not shrink it while its
            // elements are walked.
            size_t n = ref.size(ref.ptr);
            for (size_t i = 0; i < n; ++i)
                walk(path + "[" + std::to_string(i) + "]", ref.element(ref.ptr, i));
        } else if (ref.kind == FieldRef::Kind::Record) {
            PathWalker inner(path, visit_);
            ref.reflect(ref.ptr, inner);
        }
    }
    std::string prefix_;
    const FieldVisitor& visit_;
};

}  // namespace

void walkFields(Behaviour& behaviour, const FieldVisitor& visit) {
    PathWalker walker{"", visit};
    walker.self = &behaviour;
    behaviour.reflect(walker);
}

// Prefix Door and field target give the site Door.target; fields of other kinds than object and
// part are visited but left alone.
void stampSites(std::string_view prefix, Behaviour& behaviour, WorldId world) {
    walkFields(behaviour, [&](const std::string& path, const FieldRef& ref) {
        std::string place = std::string(prefix) + "." + path;
        if (ref.kind == FieldRef::Kind::Object) {
            auto* o = static_cast<GameObject*>(ref.ptr);
            o->setSite(internSite(place));
            o->setWorld(world);
        } else if (ref.kind == FieldRef::Kind::Part) {
            ref.setSite(ref.ptr, internSite(place), world);
        }
    });
}

}  // namespace engine
