#pragma once
#include <concepts>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Coroutine.h"
#include "platform/Runtime.h"

namespace engine {

class Behaviour;
class KeyValueStore;
class AdSdk;
class AppServices;
class Input;

/// What a trigger volume learns about a body that enters, stays in or leaves it.
struct TriggerContact {
    GameObject gameObject;  // the entering collider's own scene object
    GameObject body;        // the object that carries the rigid body (may be the same)
};

/// What a solid object learns when a collision with a body begins.
struct Collision {
    GameObject gameObject;      // the rigid body's object, else the collider's
    GameObject colliderObject;  // the collider's own object
    Ref<RigidBody> rigidbody;   // empty when the body has none
};

/// A timed sequence: a coroutine owned by the behaviour whose member function it is.
/// It runs at once up to its first wait; `co_await wait(3)` waits three scaled seconds and
/// resumes after the frame's updates. It ends when the owner's object is deactivated or
/// removed, or its scene ends (the step under way finishes first).
class Sequence {
public:
    struct promise_type {
        /// A sequence is a member function of its owner: the owner comes first.
        template <class B, class... Args>
        explicit promise_type(B& owner, Args&&...) : owner(&owner) {}
        Behaviour* owner;
        uint64_t id = 0;

        Sequence get_return_object();
        coro::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

struct WaitAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h);
    void await_resume() const noexcept {}
};
/// Waits this many seconds of scaled time (standing still at time scale 0).
inline WaitAwaiter wait(double seconds) {
    return {seconds};
}

/// The base of every game rule object. The world calls these only on behaviours that are
/// enabled and whose object is active in the hierarchy.
class Behaviour : public Component {
public:
    bool enabled = true;

    // Lifecycle, in the order a frame delivers them.
    virtual void awake() {}        ///< once, when the object is first active
    virtual void start() {}        ///< once, before the first update
    virtual void update() {}       ///< every frame
    virtual void fixedUpdate() {}  ///< every physics step
    virtual void onTriggerEnter(const TriggerContact&) {}
    virtual void onTriggerStay(const TriggerContact&) {}
    virtual void onTriggerExit(const TriggerContact&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onApplicationPause(bool) {}
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}

    /// The behaviour's one table of fields and operations, by the game's names.
    virtual void reflect(Reflector&) {}

    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

protected:
    // Services of the runtime, for the rules.
    /// The services the rules may use (time, log, scenes, store, ads, app, input, audio),
    /// not the world's stepping and launch. A detached stand-in's runtime is a neutral one.
    Runtime runtime() const { return Runtime(world()); }
    float deltaTime() const;
    float fixedDeltaTime() const;
    float timeScale() const;
    void setTimeScale(float scale) const;
    void log(std::string_view line) const;
    void logError(std::string_view line) const;
    void loadScene(std::string_view name) const;
    void loadSceneInBackground(std::string_view name) const;
    void loadScene(int buildIndex) const;
    int activeSceneBuildIndex() const;
    /// Calls an operation of this behaviour by name after `delay` scaled seconds.
    void invoke(std::string_view op, double delay) const;
    /// Starts a sequence (documentation only: a sequence starts when its function is called).
    static void startSequence(Sequence) {}

private:
    friend class World;
    bool awoken_ = false;
    bool started_ = false;
};

/// The callbacks a behaviour class overrides, so the world lists it only where it acts.
enum CallbackBits : uint8_t {
    kUpdateCallback = 1,
    kFixedUpdateCallback = 2,
    kPauseCallback = 4,
};
template <class T>
constexpr uint8_t callbacksOf() {
    uint8_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>)
        bits |= kUpdateCallback;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>)
        bits |= kFixedUpdateCallback;
    if constexpr (!std::is_same_v<decltype(&T::onApplicationPause), void (Behaviour::*)(bool)>)
        bits |= kPauseCallback;
    return bits;
}

template <class T>
void PartInit::init(T& part) {
    Component& c = part;
    c.typeId_ = typeIdOf<T>();
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        c.isBehaviour_ = true;
        c.callbacks_ = callbacksOf<T>();
    }
}

/// Declares a behaviour's class name for scripts and reflection, and its place among the
/// declared classes (see `declaredBehaviours`): every behaviour class says it once, here.
#define PILLION_BEHAVIOUR(Name)                     \
public:                                             \
    static constexpr const char* kTypeName = #Name; \
    const char* typeName() const override {         \
        return kTypeName;                           \
    }                                               \
    static inline const bool kDeclared =            \
        ::engine::declareBehaviour(#Name, &::engine::makeBehaviour<Name>);

/// A fresh detached instance of a behaviour class.
template <class T>
std::unique_ptr<Behaviour> makeBehaviour() {
    return std::make_unique<T>();
}
using BehaviourFactory = std::unique_ptr<Behaviour> (*)();
/// Adds a class to the declared ones, while the program starts (what PILLION_BEHAVIOUR does).
bool declareBehaviour(const char* name, BehaviourFactory make);
/// Every behaviour class of the program by name, as the classes declared themselves: no
/// second list to keep. Complete once the program has started.
const std::map<std::string, BehaviourFactory, std::less<>>& declaredBehaviours();

}  // namespace engine
