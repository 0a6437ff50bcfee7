#pragma once
#include <functional>
#include <map>
#include <memory>
#include <new>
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
#include "platform/Handles.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Physics.h"
#include "platform/SceneRegistry.h"
#include "platform/Trace.h"

namespace engine {

class World;
class RideRunner;

/// The runtime: objects and their parts, scenes, time, sequences, contacts and services.
/// Objects and parts live in dense storage indexed by their handles' ids; each handle names
/// its world, so several worlds can live side by side without disturbing each other.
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

    /// This world's id, as its handles carry it.
    WorldId id() const { return id_; }

    /// One operation the platform runs (a callback, a press, a call by name): while alive,
    /// this world is the one whose operation is under way, so a handle that names no world
    /// (a static instance never set) reports its use here; and the store's writes made
    /// meanwhile are committed together when it ends. Nested ones fold into the outermost.
    class Operation {
    public:
        explicit Operation(World& world);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        World* previous_;
        KeyValueStore* store_;
    };
    /// The world to report a world-less handle's use to: the one whose operation is under
    /// way, else the only live world; null when neither is known.
    static World* reportingWorld();

    // ---- Services (owned elsewhere; they outlive the world) ----
    struct Services {
        KeyValueStore* store = nullptr;
        AdSdk* ads = nullptr;
        AppServices* app = nullptr;
        /// Re-runs kept rides for their ghosts; null where there is none.
        RideRunner* rides = nullptr;
    };
    void setServices(Services services) { services_ = services; }
    KeyValueStore& store();
    /// The store of a world (or a detached part) with no save folder: a scratch folder.
    static KeyValueStore& scratchStore();
    AdSdk& ads();
    AppServices& app();
    bool hasStore() const { return services_.store != nullptr; }
    RideRunner* rideRunner() const { return services_.rides; }
    void setRideRunner(RideRunner* rides) { services_.rides = rides; }
    Trace& trace() { return trace_; }
    const Trace& trace() const { return trace_; }
    Input& input() { return input_; }
    SceneRegistry& scenes() { return scenes_; }

    // ---- Debug log and set-up faults ----
    void log(std::string_view line);
    void logError(std::string_view line);
    /// A scene set-up error, reported once per place.
    void fault(std::string_view place, std::string_view message);
    /// An empty handle used at `site` (`what`: the part's class, or empty for an object).
    void faultEmptyHandle(SiteId site, std::string_view what);

    // ---- Objects ----
    GameObject createObject(std::string name, GameObject parent = {}, bool active = true);
    template <class T>
    T& addComponent(GameObject object);
    /// Every root, the surviving ones first, then the active scene's, in creation order.
    std::vector<GameObject> roots() const;
    /// All objects depth-first in that order.
    std::vector<GameObject> allObjects() const;
    /// The same objects as serials, kept up to date as the structure changes (valid until
    /// the next change; asks nothing of the heap once the listing is built).
    const std::vector<Serial>& objectsInOrder() const;
    /// Every behaviour of a class (by its name) in the loaded scenes.
    std::vector<Behaviour*> behavioursOfType(std::string_view typeName) const;
    /// The first of them, in depth-first order, whose object is active in the hierarchy;
    /// null when none is (asks nothing of the heap).
    Behaviour* firstActiveOfType(std::string_view typeName) const;
    template <class T>
    std::vector<T*> componentsOfType() const;
    /// The parts of one final class in depth-first order, kept up to date as parts come and
    /// go (valid until the next change of the scene's structure).
    const std::vector<Component*>& partsOfType(TypeId type) const;
    /// The first part of type T on an object, or null (no fault, no place named).
    template <class T>
    T* partOf(GameObject object) const;
    size_t objectCount() const { return liveObjects_; }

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
    /// How many scenes have become active so far, reloads and relaunches included: whoever
    /// keeps something of a scene (a finger held on its control) can tell it has been left.
    uint64_t sceneLoads() const { return sceneLoads_; }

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
    /// Replacing the hook forgets the queries that came with the simulation behind it.
    void setPhysicsStepHook(std::function<void(World&, double)> hook) {
        physicsStepHook_ = std::move(hook);
        physicsQueries_ = nullptr;
    }
    /// The running simulation's queries, set after its step hook; null with physics off.
    void setPhysicsQueries(const PhysicsQueries* queries) { physicsQueries_ = queries; }
    const PhysicsQueries* physics() const { return physicsQueries_; }

    // ---- App lifecycle ----
    void applicationPause(bool paused);

    // ---- Audio ----
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v) { listenerVolume_ = v; }

    // ---- Device ----
    /// Whether the device may vibrate: the game's own setting, on until it says otherwise.
    bool vibrationOn() const { return vibrationOn_; }
    void setVibrationOn(bool on) { vibrationOn_ = on; }
    /// A short buzz of the device through the app services, when vibration is on.
    void vibrate(int milliseconds);
    /// Whether the device's tilt steers: the game's own setting, off until it says so. A
    /// client with a tilt sensor then holds the steering controls by it, as a thumb would.
    bool tiltSteering() const { return tiltSteering_; }
    void setTiltSteering(bool on) { tiltSteering_ = on; }

    // ---- Sequences (used by the coroutine machinery) ----
    void registerSequence(Sequence::promise_type& promise);
    void scheduleWait(uint64_t sequenceId, double seconds);
    void sequenceFinished(uint64_t sequenceId);
    void invoke(Behaviour& owner, std::string_view op, double delay);
    size_t liveSequenceCount() const { return sequences_.size(); }

    // ---- Internals for handles ----
    struct ObjectRec;
    ObjectRec* object(Serial serial) const {
        uint32_t i = ids::index(serial);
        if (ids::world(serial) != id_ || i >= slots_.size()) return nullptr;
        const Slot& s = slots_[i];
        return s.generation == ids::generation(serial) ? s.object.get() : nullptr;
    }
    Component* component(Serial serial) const {
        uint32_t i = ids::index(serial);
        if (ids::world(serial) != id_ || i >= slots_.size()) return nullptr;
        const Slot& s = slots_[i];
        return s.generation == ids::generation(serial) ? s.component : nullptr;
    }
    void setActive(Serial serial, bool active);
    bool activeInHierarchy(Serial serial) const {
        const ObjectRec* rec = object(serial);
        return rec && rec->activeInHierarchy;
    }
    void destroy(Serial serial);
    void markPersistent(Serial serial);
    /// Changes whenever objects or parts come or go (not on activation): what a mirror of
    /// the scene found by looking parts up stays valid while it stays the same.
    uint64_t structureVersion() const { return structureVersion_; }
    /// The object and everything below it have a new pose.
    void markMoved(ObjectRec& rec);
    /// When the object's pose last changed; 0 for no object. Lets a mirror of the scene
    /// (the physics) skip what did not move.
    uint64_t poseStamp(Serial serial) const {
        const ObjectRec* rec = object(serial);
        return rec ? rec->poseStamp : 0;
    }
    /// A mirror of the scene (the physics) watches the objects it mirrors: a watched object
    /// that moves (itself or through a parent) or turns active or inactive in the hierarchy
    /// is listed, once, until the list is taken, so the mirror visits what changed rather
    /// than every object it holds.
    void watch(Serial serial);
    /// The watched objects that changed since the last take, into `out` (emptied first; the
    /// storage goes back and forth with the world's, so a take allocates nothing once both
    /// have grown). A removed object may be listed: it no longer resolves.
    void takeWatchedChanges(std::vector<Serial>& out);

    struct ObjectRec {
        Serial serial = 0;
        std::string name;
        std::string tag = "Untagged";
        Serial parent = 0;
        std::vector<Serial> children;
        bool activeSelf = true;
        /// It and all its parents are active: kept up to date on every change.
        bool activeInHierarchy = true;
        bool pendingDestroy = false;
        Vec3 localPosition;
        Quat localRotation;
        Vec3 localScale{1, 1, 1};
        std::vector<std::unique_ptr<Component>> components;
        /// Its place in depth-first order, as of the last listing.
        uint32_t order = 0;
        /// When its pose last changed (its own or a parent's), on the world's pose clock.
        uint64_t poseStamp = 0;
        /// A mirror of the scene hears of its moves and activation changes.
        bool watched = false;
        /// Listed among the watched changes not yet taken.
        bool changeListed = false;
    };

private:
    friend void attachPart(WorldId world, GameObject object, std::unique_ptr<Component> part);
    struct SequenceRec {
        coro::coroutine_handle<Sequence::promise_type> handle;
        Serial owner = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct SequenceEntry {
        uint64_t id;
        SequenceRec rec;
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
    /// One entry of the dense storage: an object or a part, under its generation.
    struct Slot {
        uint32_t generation = 1;
        std::unique_ptr<ObjectRec> object;
        Component* component = nullptr;  // owned by its object's record
    };
    struct FaultKey {
        SiteId site;
        std::string what;
    };
    struct FaultKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.site != b.site ? a.site < b.site
                                    : std::string_view(a.what) < std::string_view(b.what);
        }
    };
    struct FaultProbe {
        SiteId site;
        std::string_view what;
    };
    struct PendingLoad {
        int buildIndex;
        int64_t dueFrame;
    };

    static WorldId registerWorld(World* world);
    static void unregisterWorld(WorldId id);
    Serial allocateSlot();
    void freeSlot(Serial serial);
    void attach(GameObject object, std::unique_ptr<Component> component);
    void collectDepthFirst(Serial serial, std::vector<Serial>& out) const;
    /// Rebuilds the depth-first listings (objects, each callback's behaviours, each class's
    /// parts) after the scene's structure changed; nothing when it did not.
    void refreshListings() const;
    void listDepthFirst(Serial serial) const;
    /// `list`'s behaviours that receive callbacks now, into `out` (reused storage).
    void receivingOf(const std::vector<Serial>& list, std::vector<Serial>& out);
    void setHierarchyActive(ObjectRec& rec, bool parentActive);
    void noteWatchedChange(ObjectRec& rec) {
        if (rec.changeListed) return;
        rec.changeListed = true;
        watchedChanges_.push_back(rec.serial);
    }
    /// Calls `call` on each behaviour of an object that receives callbacks.
    template <class F>
    void forEachReceiver(Serial object, F&& call);
    bool receives(const Behaviour* b) const;
    void awakeSubtree(Serial serial);
    void awakeDepthFirst(Serial serial);
    void onDeactivatedSubtree(Serial serial);
    void cancelOwnedBy(Serial behaviour);
    void removeNow(Serial serial);
    void switchScene(int buildIndex);
    void finishMaking(const std::vector<GameObject>& roots);
    void runPhysicsStep();
    void runTimers();
    std::vector<Timer>::iterator nextDueTimer();
    void addTimer(Timer timer);
    SequenceRec* findSequence(uint64_t id);
    void eraseSequence(uint64_t id);
    int64_t timerNotBefore() const { return inTimers_ ? frame_ + 1 : 0; }
    void endOfFrame();
    Behaviour* liveBehaviour(Serial serial) const;

    WorldId id_ = 0;
    Services services_;
    Trace trace_;
    Input input_;
    SceneRegistry scenes_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t liveObjects_ = 0;
    std::vector<Serial> persistentRoots_;
    std::vector<Serial> sceneRoots_;
    bool making_ = false;  // objects being made: no callbacks yet
    bool makingPersistent_ = false;
    std::set<std::string, std::less<>> reportedFaults_;
    std::set<FaultKey, FaultKeyLess> reportedEmptyHandles_;
    // Parts added to an object that does not exist: kept (never in a scene) so that the
    // reference handed back stays valid.
    std::vector<std::unique_ptr<Component>> orphans_;

    // Depth-first listings, rebuilt only when the structure changes: a cache of what the
    // objects already say, so a reader that changes nothing (const) may rebuild it.
    mutable bool listingsDirty_ = true;
    mutable std::vector<Serial> objectOrder_;
    mutable std::vector<Serial> behaviours_;
    mutable std::vector<Serial> updateList_;
    mutable std::vector<Serial> fixedList_;
    mutable std::vector<Serial> pauseList_;
    mutable std::vector<Serial> unstarted_;
    mutable std::vector<std::pair<TypeId, std::vector<Component*>>> partsByType_;
    // Reused storage for each stage's callees, so a frame allocates nothing.
    std::vector<Serial> startCallees_, fixedCallees_, updateCallees_, pauseCallees_;
    std::vector<Serial> doomed_;
    std::vector<std::pair<uint64_t, std::pair<Serial, Serial>>> stays_;
    size_t pendingDestroys_ = 0;
    uint64_t poseClock_ = 1;
    std::vector<Serial> watchedChanges_;
    size_t watchedObjects_ = 0;
    uint64_t structureVersion_ = 1;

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

    std::vector<SequenceEntry> sequences_;
    std::vector<Timer> timers_;  // sorted by due time, then by order
    uint64_t nextTimerOrder_ = 1;
    uint64_t nextSequenceId_ = 1;

    std::string activeScene_;
    int activeSceneIndex_ = -1;
    uint64_t sceneLoads_ = 0;
    std::optional<PendingLoad> pendingLoad_;
    std::function<void(const std::vector<GameObject>&)> objectsMadeHook_;
    std::function<void(World&, double)> physicsStepHook_;
    const PhysicsQueries* physicsQueries_ = nullptr;

    // (volume, body) for every body inside a volume, in the order they entered.
    std::vector<std::pair<Serial, Serial>> inside_;
    float listenerVolume_ = 1;
    bool vibrationOn_ = true;
    bool tiltSteering_ = false;
};

// ---- Template definitions ----

template <class T>
T& World::addComponent(GameObject object) {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    PartInit::init(ref);
    attach(object, std::move(owned));
    return ref;
}

template <class T>
std::vector<T*> World::componentsOfType() const {
    std::vector<T*> out;
    if constexpr (std::is_final_v<T>) {
        // One class: its own listing, kept up to date as parts come and go.
        const auto& parts = partsOfType(typeIdOf<T>());
        out.reserve(parts.size());
        for (Component* c : parts) out.push_back(static_cast<T*>(c));
        return out;
    }
    for (Serial s : objectsInOrder()) {
        for (auto& c : object(s)->components) {
            if (c->is<T>()) out.push_back(static_cast<T*>(c.get()));
        }
    }
    return out;
}

template <class T>
T* World::partOf(GameObject o) const {
    if (const ObjectRec* rec = object(o.serial())) {
        for (auto& c : rec->components)
            if (c->is<T>()) return static_cast<T*>(c.get());
    }
    return nullptr;
}

}  // namespace engine
