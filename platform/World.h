#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/AdSdk.h"
#include "platform/AppServices.h"
#include "platform/Behaviour.h"
#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/SceneRegistry.h"
#include "platform/Trace.h"

namespace engine {

class World;

/// The runtime: objects and their parts, scenes, time, sequences, contacts and services.
/// One world is current at a time; handles resolve against it.
class World {
public:
    static constexpr double kFixedStep = 0.02;
    static constexpr double kTimeEpsilon = 1e-6;
    /// The largest time scale (as on the phone runtimes), which also bounds the physics
    /// steps a frame can owe.
    static constexpr float kMaxTimeScale = 100;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world handles resolve against (the newest one alive).
    static World* current();

    // ---- Services (owned elsewhere; they outlive the world) ----
    struct Services {
        KeyValueStore* store = nullptr;
        AdSdk* ads = nullptr;
        AppServices* app = nullptr;
    };
    void setServices(Services services) { services_ = services; }
    KeyValueStore& store();
    AdSdk& ads();
    AppServices& app();
    bool hasStore() const { return services_.store != nullptr; }
    Trace& trace() { return trace_; }
    const Trace& trace() const { return trace_; }
    Input& input() { return input_; }
    SceneRegistry& scenes() { return scenes_; }

    // ---- Debug log and set-up faults ----
    void log(std::string_view line);
    void logError(std::string_view line);
    /// A scene set-up error, reported once per place.
    void fault(std::string_view place, std::string_view message);

    // ---- Objects ----
    GameObject createObject(std::string name, GameObject parent = {}, bool active = true);
    template <class T>
    T& addComponent(GameObject object);
    /// Every root, the surviving ones first, then the active scene's, in creation order.
    std::vector<GameObject> roots() const;
    /// All objects depth-first in that order.
    std::vector<GameObject> allObjects() const;
    /// Every behaviour of a class (by its name) in the loaded scenes.
    std::vector<Behaviour*> behavioursOfType(std::string_view typeName) const;
    template <class T>
    std::vector<T*> componentsOfType() const;
    size_t objectCount() const { return objects_.size(); }

    // ---- Operations by name ----
    /// Runs an operation of a behaviour by name; false (and `error`) when it has none or the
    /// arguments do not fit.
    bool callOperation(Behaviour& target, std::string_view op, const std::vector<Arg>& args,
                       std::string* error = nullptr);
    void runBindings(const std::vector<Binding>& bindings, std::string_view place);

    // ---- Time ----
    void setFps(double fps) { fps_ = fps > 0 ? fps : 60; }
    double fps() const { return fps_; }
    int64_t frameCount() const { return frame_; }
    /// The frame being run, or the next one between frames.
    int64_t currentFrame() const { return inFrame_ ? frame_ : frame_ + 1; }
    double realTime() const { return double(frame_) / fps_; }
    double scaledTime() const { return scaledTime_; }
    float timeScale() const { return timeScale_; }
    /// Held in [0, kMaxTimeScale]; a NaN reads as 0.
    void setTimeScale(float scale) {
        timeScale_ = !(scale > 0) ? 0 : (scale > kMaxTimeScale ? kMaxTimeScale : scale);
    }
    float deltaTime() const { return float(deltaTime_); }
    int64_t physicsStepCount() const { return physicsSteps_; }

    /// Runs one frame: ad events, touches, starts, physics steps, updates, sequences, end.
    void runFrame();

    // ---- Scenes ----
    /// Loads a scene at once (at the end of the current frame) or in the background (at the
    /// end of the following frame). The last request before a switch wins.
    void loadScene(std::string_view name, bool background = false, std::string_view place = {});
    void loadScene(int buildIndex, bool background = false, std::string_view place = {});
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneBuildIndex() const { return activeSceneIndex_; }
    bool sceneLoadPending() const { return pendingLoad_.has_value(); }

    /// Launch: `makeLaunchObjects` creates what lives for the whole run, then the first
    /// scene is loaded at once.
    void launch(const std::function<void(World&)>& makeLaunchObjects, std::string_view firstScene);
    /// Ends the run: every object goes, nothing survives.
    void shutdown();
    /// A new run of the app on the same world: nothing but services carry over (time
    /// scale 1, volume 1, scaled time 0, faults reported afresh). The frame clock goes on.
    void resetForRelaunch();
    /// Called after a scene's (or the launch's) objects are made and wired, before any of
    /// their callbacks: the roots that were made.
    void setObjectsMadeHook(std::function<void(const std::vector<GameObject>&)> hook) {
        objectsMadeHook_ = std::move(hook);
    }

    // ---- Contacts (from the physics simulation or from a script) ----
    void triggerEnter(GameObject volume, GameObject body);
    void triggerExit(GameObject volume, GameObject body);
    void collide(GameObject object, GameObject body);
    bool isInside(GameObject volume, GameObject body) const;
    /// Runs each physics step after the fixed updates (the simulation plugs in here).
    void setPhysicsStepHook(std::function<void(World&, double)> hook) {
        physicsStepHook_ = std::move(hook);
    }

    // ---- App lifecycle ----
    void applicationPause(bool paused);

    // ---- Audio ----
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v) { listenerVolume_ = v; }

    // ---- Sequences (used by the coroutine machinery) ----
    void registerSequence(Sequence::promise_type& promise);
    void scheduleWait(uint64_t sequenceId, double seconds);
    void sequenceFinished(uint64_t sequenceId);
    void invoke(Behaviour& owner, std::string_view op, double delay);
    size_t liveSequenceCount() const { return sequences_.size(); }

    // ---- Internals for handles ----
    struct ObjectRec;
    ObjectRec* object(Serial serial) const;
    Component* component(Serial serial) const;
    void setActive(Serial serial, bool active);
    bool activeInHierarchy(Serial serial) const;
    void destroy(Serial serial);
    void markPersistent(Serial serial);

    struct ObjectRec {
        Serial serial = 0;
        std::string name;
        std::string tag = "Untagged";
        Serial parent = 0;
        std::vector<Serial> children;
        bool activeSelf = true;
        bool pendingDestroy = false;
        Vec3 localPosition;
        Quat localRotation;
        Vec3 localScale{1, 1, 1};
        std::vector<std::unique_ptr<Component>> components;
    };

private:
    struct SequenceRec {
        coro::coroutine_handle<Sequence::promise_type> handle;
        Serial owner = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct Timer {
        double due;
        uint64_t order;
        uint64_t sequence;  // 0 for a delayed call
        Serial owner;
        std::string op;
        int64_t notBeforeFrame = 0;  // set while the timers run, so a zero wait cannot spin
        bool operator<(const Timer& o) const {
            return due != o.due ? due < o.due : order < o.order;
        }
    };
    struct PendingLoad {
        int buildIndex;
        int64_t dueFrame;
    };

    void attach(GameObject object, std::unique_ptr<Component> component);
    void collectDepthFirst(Serial serial, std::vector<Serial>& out) const;
    std::vector<Behaviour*> activeBehaviours() const;
    bool receives(const Behaviour* b) const;
    void awakeSubtree(Serial serial);
    void onDeactivatedSubtree(Serial serial);
    void cancelOwnedBy(Serial behaviour);
    void removeNow(Serial serial);
    void switchScene(int buildIndex);
    void finishMaking(const std::vector<GameObject>& roots);
    void runPhysicsStep();
    void runTimers();
    std::set<Timer>::iterator nextDueTimer();
    int64_t timerNotBefore() const { return inTimers_ ? frame_ + 1 : 0; }
    void endOfFrame();
    Behaviour* liveBehaviour(Serial serial) const;

    Services services_;
    Trace trace_;
    Input input_;
    SceneRegistry scenes_;
    std::unordered_map<Serial, std::unique_ptr<ObjectRec>> objects_;
    std::unordered_map<Serial, Component*> components_;
    std::vector<Serial> persistentRoots_;
    std::vector<Serial> sceneRoots_;
    bool making_ = false;  // objects being made: no callbacks yet
    bool makingPersistent_ = false;
    std::unordered_set<std::string> reportedFaults_;

    double fps_ = 60;
    int64_t frame_ = 0;
    bool inFrame_ = false;
    bool inTimers_ = false;
    double scaledTime_ = 0;
    // Scaled time is counted from the last change of time scale or frame rate, so that a
    // long run at one rate does not pile up rounding errors frame after frame.
    double segmentStartTime_ = 0;
    int64_t segmentStartFrame_ = 0;
    float segmentScale_ = 1;
    double segmentFps_ = 60;
    double deltaTime_ = 0;
    float timeScale_ = 1;
    int64_t physicsSteps_ = 0;

    std::unordered_map<uint64_t, SequenceRec> sequences_;
    std::set<Timer> timers_;
    uint64_t nextTimerOrder_ = 1;
    uint64_t nextSequenceId_ = 1;

    std::string activeScene_;
    int activeSceneIndex_ = -1;
    std::optional<PendingLoad> pendingLoad_;
    std::function<void(const std::vector<GameObject>&)> objectsMadeHook_;
    std::function<void(World&, double)> physicsStepHook_;

    // Volume -> bodies inside, in the order they entered.
    std::map<Serial, std::vector<Serial>> inside_;
    float listenerVolume_ = 1;
};

Serial newSerial();

// ---- Template definitions ----

template <class T>
T& World::addComponent(GameObject object) {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    attach(object, std::move(owned));
    return ref;
}

template <class T>
std::vector<T*> World::componentsOfType() const {
    std::vector<T*> out;
    for (GameObject o : allObjects()) {
        for (auto& c : object(o.serial())->components) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    return out;
}

template <class T>
Ref<T> GameObject::get() const {
    World* w = World::current();
    if (w) {
        if (auto* rec = w->object(serial_)) {
            for (auto& c : rec->components) {
                if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t->serial(), site_);
            }
            // A live object that no field names (a body met in a contact) lends its own name
            // to the missing part, so each such object is its own place.
            if (site_ == 0) return Ref<T>(0, internSite(rec->name));
        }
    }
    return Ref<T>(0, site_);
}

template <class T>
T& GameObject::add() const {
    return World::current()->addComponent<T>(*this);
}

template <class T>
Ref<T>::Ref(T& component) : serial_(component.serial()) {}

template <class T>
T* Ref<T>::get() const {
    if (serial_ == 0) return nullptr;
    return dynamic_cast<T*>(resolveComponent(serial_));
}

template <class T>
T* Ref<T>::operator->() const {
    if (T* t = get()) return t;
    reportEmptyHandle(site_, partTypeName<T>());
    // A detached stand-in absorbs the call; it is never part of any scene.
    static T standIn;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        // Its own handles are named after its class, so what the game goes on to do through
        // it is reported by field ("Gamecontroller.Slider"), each place once.
        static const bool named = (stampSites(T::kTypeName, standIn), true);
        (void)named;
    }
    return &standIn;
}

template <class T>
GameObject Ref<T>::gameObject() const {
    if (T* t = get()) return t->gameObject();
    return GameObject(0, site_);
}

}  // namespace engine
