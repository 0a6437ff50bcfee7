#include "platform/Behaviour.h"

#include "platform/World.h"

namespace engine {

Sequence Sequence::promise_type::get_return_object() {
    if (World* w = owner->world()) w->registerSequence(*this);
    return {};
}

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

// ---------------------------------------------------------------- reflection helpers

namespace {
class SiteStamper : public Reflector {
public:
    SiteStamper(std::string prefix, WorldId world) : prefix_(std::move(prefix)), world_(world) {}

protected:
    void onField(std::string_view name, FieldRef ref) override {
        stamp(prefix_ + "." + std::string(name), ref);
    }

private:
    void stamp(const std::string& place, FieldRef ref) {
        switch (ref.kind) {
            case FieldRef::Kind::Object: {
                auto* o = static_cast<GameObject*>(ref.ptr);
                o->setSite(internSite(place));
                o->setWorld(world_);
                break;
            }
            case FieldRef::Kind::Part:
                ref.setSite(ref.ptr, internSite(place), world_);
                break;
            case FieldRef::Kind::Array: {
                size_t n = ref.size(ref.ptr);
                for (size_t i = 0; i < n; ++i)
                    stamp(place + "[" + std::to_string(i) + "]", ref.element(ref.ptr, i));
                break;
            }
            case FieldRef::Kind::Record: {
                SiteStamper inner(place, world_);
                ref.reflect(ref.ptr, inner);
                break;
            }
            default:
                break;
        }
    }
    std::string prefix_;
    WorldId world_;
};
}  // namespace

void stampSites(std::string_view prefix, Behaviour& behaviour, WorldId world) {
    SiteStamper stamper{std::string(prefix), world};
    stamper.self = &behaviour;
    behaviour.reflect(stamper);
}

}  // namespace engine
