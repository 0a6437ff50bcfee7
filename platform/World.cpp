#include "platform/World.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
World* g_current = nullptr;
std::atomic<Serial> g_nextSerial{1};

struct SiteTable {
    std::vector<std::string> names{"(unnamed)"};
    std::unordered_map<std::string, SiteId> ids;
};
SiteTable& sites() {
    static SiteTable table;
    return table;
}
}  // namespace

Serial newSerial() {
    return g_nextSerial++;
}

SiteId internSite(std::string_view name) {
    SiteTable& t = sites();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    SiteId id = SiteId(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& siteName(SiteId site) {
    SiteTable& t = sites();
    return site < t.names.size() ? t.names[site] : t.names[0];
}

void reportEmptyHandle(SiteId site, std::string_view what) {
    if (World* w = World::current()) {
        std::string msg = "empty reference used";
        if (!what.empty()) msg += std::string(" (") + std::string(what) + ")";
        w->fault(siteName(site), msg);
    }
}

Component* resolveComponent(Serial serial) {
    World* w = World::current();
    return w ? w->component(serial) : nullptr;
}

// ---------------------------------------------------------------- SceneRegistry

void SceneRegistry::add(std::string name, int buildIndex, Builder build) {
    for (Scene& s : scenes_) {
        if (s.name == name) {
            s.buildIndex = buildIndex;
            s.build = std::move(build);
            return;
        }
    }
    scenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

const SceneRegistry::Scene* SceneRegistry::find(std::string_view name) const {
    for (const Scene& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const SceneRegistry::Scene* SceneRegistry::find(int buildIndex) const {
    for (const Scene& s : scenes_)
        if (s.buildIndex == buildIndex) return &s;
    return nullptr;
}

// ---------------------------------------------------------------- World

World::World() {
    g_current = this;
}

World::~World() {
    shutdown();
    if (g_current == this) g_current = nullptr;
}

World* World::current() {
    return g_current;
}

namespace {
// Services that are not plugged in behave as an empty, offline platform.
class NullApp final : public AppServices {
public:
    void openUrl(const std::string&) override {}
    void quit() override {}
    bool internetReachable() const override { return false; }
};
class NullAds final : public AdSdk {
public:
    void addInitializedHandler(SdkInitializedHandler) override {}
    void setSdkKey(std::string) override {}
    void setUserId(std::string) override {}
    void initialize() override {}
    void subscribe(AdFormat, AdEvent, AdEventHandler) override {}
    void load(AdFormat, const std::string&) override {}
    bool isReady(AdFormat, const std::string&) override { return false; }
    void show(AdFormat, const std::string&) override {}
    void createView(AdFormat, const std::string&, AdViewPosition) override {}
    void showView(AdFormat, const std::string&) override {}
    void hideView(AdFormat, const std::string&) override {}
    void deliverDueEvents() override {}
};
}  // namespace

KeyValueStore& World::store() {
    if (!services_.store) {
        // A world without a save folder (unit tests) keeps its values in a scratch folder.
        static std::unique_ptr<KeyValueStore> scratch;
        if (!scratch) {
            auto dir = std::filesystem::temp_directory_path() /
                       ("pillion-scratch-" + std::to_string(::getpid()));
            scratch = KeyValueStore::open(dir, {}, nullptr);
        }
        return *scratch;
    }
    return *services_.store;
}

AdSdk& World::ads() {
    static NullAds none;
    return services_.ads ? *services_.ads : none;
}

AppServices& World::app() {
    static NullApp none;
    return services_.app ? *services_.app : none;
}

void World::log(std::string_view line) {
    trace_.line("log " + std::string(line));
}
void World::logError(std::string_view line) {
    trace_.line("error " + std::string(line));
}

void World::fault(std::string_view place, std::string_view message) {
    std::string key = std::string(place) + "\n" + std::string(message);
    if (!reportedFaults_.insert(key).second) return;
    trace_.line("fault " + std::string(place) + ": " + std::string(message));
}

World::ObjectRec* World::object(Serial serial) const {
    if (serial == 0) return nullptr;
    auto it = objects_.find(serial);
    return it == objects_.end() ? nullptr : it->second.get();
}

Component* World::component(Serial serial) const {
    auto it = components_.find(serial);
    return it == components_.end() ? nullptr : it->second;
}

GameObject World::createObject(std::string name, GameObject parent, bool active) {
    auto rec = std::make_unique<ObjectRec>();
    rec->serial = newSerial();
    rec->name = std::move(name);
    rec->activeSelf = active;
    Serial s = rec->serial;
    ObjectRec* p = object(parent.serial());
    if (p) {
        rec->parent = p->serial;
        p->children.push_back(s);
    } else if (makingPersistent_) {
        persistentRoots_.push_back(s);
    } else {
        sceneRoots_.push_back(s);
    }
    objects_.emplace(s, std::move(rec));
    return GameObject(s);
}

void World::attach(GameObject object, std::unique_ptr<Component> component) {
    ObjectRec* rec = this->object(object.serial());
    if (!rec) {
        fault(siteName(object.site()), "part added to an object that does not exist");
        return;
    }
    component->world_ = this;
    component->serial_ = newSerial();
    component->object_ = rec->serial;
    components_[component->serial_] = component.get();
    Component* c = component.get();
    rec->components.push_back(std::move(component));
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        stampSites(b->typeName(), *b);
        // A behaviour added to a live, active object is created at once.
        if (!making_ && activeInHierarchy(rec->serial) && !b->awoken_) {
            b->awoken_ = true;
            b->awake();
        }
    }
}

void World::collectDepthFirst(Serial serial, std::vector<Serial>& out) const {
    const ObjectRec* rec = object(serial);
    if (!rec) return;
    out.push_back(serial);
    for (Serial c : rec->children) collectDepthFirst(c, out);
}

std::vector<GameObject> World::roots() const {
    std::vector<GameObject> out;
    for (Serial s : persistentRoots_) out.emplace_back(s);
    for (Serial s : sceneRoots_) out.emplace_back(s);
    return out;
}

std::vector<GameObject> World::allObjects() const {
    std::vector<Serial> order;
    for (Serial s : persistentRoots_) collectDepthFirst(s, order);
    for (Serial s : sceneRoots_) collectDepthFirst(s, order);
    std::vector<GameObject> out;
    out.reserve(order.size());
    for (Serial s : order) out.emplace_back(s);
    return out;
}

std::vector<Behaviour*> World::behavioursOfType(std::string_view typeName) const {
    std::vector<Behaviour*> out;
    for (GameObject o : allObjects()) {
        for (auto& c : object(o.serial())->components) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && typeName == b->typeName()) out.push_back(b);
        }
    }
    return out;
}

bool World::activeInHierarchy(Serial serial) const {
    const ObjectRec* rec = object(serial);
    if (!rec) return false;
    while (rec) {
        if (!rec->activeSelf) return false;
        rec = object(rec->parent);
    }
    return true;
}

bool World::receives(const Behaviour* b) const {
    return b && b->enabled && activeInHierarchy(b->object_);
}

Behaviour* World::liveBehaviour(Serial serial) const {
    return dynamic_cast<Behaviour*>(component(serial));
}

std::vector<Behaviour*> World::activeBehaviours() const {
    std::vector<Behaviour*> out;
    std::vector<Serial> order;
    for (Serial s : persistentRoots_) collectDepthFirst(s, order);
    for (Serial s : sceneRoots_) collectDepthFirst(s, order);
    for (Serial s : order) {
        if (!activeInHierarchy(s)) continue;
        for (auto& c : object(s)->components) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && b->enabled) out.push_back(b);
        }
    }
    return out;
}

void World::setActive(Serial serial, bool active) {
    ObjectRec* rec = object(serial);
    if (!rec || rec->activeSelf == active) return;
    bool wasActive = activeInHierarchy(serial);
    if (!active) {
        if (wasActive) onDeactivatedSubtree(serial);
        rec->activeSelf = false;
        return;
    }
    rec->activeSelf = true;
    if (!wasActive && activeInHierarchy(serial) && !making_) awakeSubtree(serial);
}

void World::awakeSubtree(Serial serial) {
    std::vector<Serial> order;
    collectDepthFirst(serial, order);
    for (Serial s : order) {
        if (!activeInHierarchy(s)) continue;
        ObjectRec* rec = object(s);
        if (!rec) continue;
        // Collect first: an awake callback may add parts.
        std::vector<Serial> parts;
        for (auto& c : rec->components) parts.push_back(c->serial());
        for (Serial p : parts) {
            Behaviour* b = liveBehaviour(p);
            if (b && !b->awoken_ && activeInHierarchy(s)) {
                b->awoken_ = true;
                b->awake();
            }
        }
    }
}

void World::onDeactivatedSubtree(Serial serial) {
    std::vector<Serial> order;
    collectDepthFirst(serial, order);
    for (Serial s : order) {
        if (!activeInHierarchy(s)) continue;  // already inactive below an inactive child
        for (auto& c : object(s)->components) cancelOwnedBy(c->serial());
        // A volume that goes inactive drops its bodies without leave callbacks.
        inside_.erase(s);
    }
}

void World::cancelOwnedBy(Serial behaviour) {
    for (auto it = sequences_.begin(); it != sequences_.end();) {
        if (it->second.owner != behaviour) {
            ++it;
            continue;
        }
        if (it->second.running) {
            // It finishes the step under way and ends at its next wait.
            it->second.cancelled = true;
            ++it;
        } else {
            it->second.handle.destroy();
            it = sequences_.erase(it);
        }
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->sequence == 0 && it->owner == behaviour)
            it = timers_.erase(it);
        else
            ++it;
    }
}

void World::destroy(Serial serial) {
    if (ObjectRec* rec = object(serial)) rec->pendingDestroy = true;
}

void World::markPersistent(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec) return;
    if (rec->parent != 0) {
        fault(rec->name, "only a root object can survive scene loads");
        return;
    }
    auto it = std::find(sceneRoots_.begin(), sceneRoots_.end(), serial);
    if (it != sceneRoots_.end()) {
        sceneRoots_.erase(it);
        persistentRoots_.push_back(serial);
    }
}

void World::removeNow(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec) return;
    for (Serial c : std::vector<Serial>(rec->children)) removeNow(c);
    for (auto& c : rec->components) {
        cancelOwnedBy(c->serial());
        components_.erase(c->serial());
    }
    inside_.erase(serial);
    for (auto& [volume, bodies] : inside_) std::erase(bodies, serial);
    if (ObjectRec* p = object(rec->parent)) {
        std::erase(p->children, serial);
    } else {
        std::erase(persistentRoots_, serial);
        std::erase(sceneRoots_, serial);
    }
    objects_.erase(serial);
}

bool World::callOperation(Behaviour& target, std::string_view op, const std::vector<Arg>& args,
                          std::string* error) {
    OpFinder finder(op);
    finder.self = &target;
    target.reflect(finder);
    if (!finder.found) {
        if (error) *error = std::string(target.typeName()) + " has no operation " + std::string(op);
        return false;
    }
    if (args.size() > finder.result.arity) {
        if (error)
            *error = std::string(target.typeName()) + "." + std::string(op) + " takes " +
                     std::to_string(finder.result.arity) + " argument(s)";
        return false;
    }
    finder.result.invoke(args);
    return true;
}

void World::runBindings(const std::vector<Binding>& bindings, std::string_view place) {
    // Copy: an operation may change the very control that called it.
    std::vector<Binding> copy = bindings;
    for (const Binding& b : copy) {
        Behaviour* target = liveBehaviour(b.target);
        if (!target) {
            fault(place, "binding to " + b.op + " has no target");
            continue;
        }
        std::string error;
        if (!callOperation(*target, b.op, b.args, &error)) fault(place, error);
    }
}

// ---------------------------------------------------------------- frame

void World::runFrame() {
    inFrame_ = true;
    if (timeScale_ != segmentScale_ || fps_ != segmentFps_) {
        segmentStartTime_ = scaledTime_;
        segmentStartFrame_ = frame_;
        segmentScale_ = timeScale_;
        segmentFps_ = fps_;
    }
    ++frame_;
    deltaTime_ = (1.0 / fps_) * timeScale_;
    scaledTime_ = segmentStartTime_ +
                  double(frame_ - segmentStartFrame_) * double(segmentScale_) / segmentFps_;

    // 1. Ad-network events.
    ads().deliverDueEvents();

    // 2. Touches.
    input_.beginFrame();

    // 3. Start callbacks.
    for (Behaviour* b : activeBehaviours()) {
        if (receives(b) && !b->started_) {
            b->started_ = true;
            b->start();
        }
    }

    // 4. Physics steps that are due.
    while (double(physicsSteps_ + 1) * kFixedStep <= scaledTime_ + kTimeEpsilon) {
        ++physicsSteps_;
        runPhysicsStep();
    }

    // 5. Updates: built-in movers first, then the behaviours.
    for (SplineFollower* f : componentsOfType<SplineFollower>()) {
        if (f->enabled && activeInHierarchy(f->gameObject().serial()))
            f->advance(f->gameObject(), float(deltaTime_));
    }
    std::vector<Serial> order;
    for (Behaviour* b : activeBehaviours()) order.push_back(b->serial());
    for (Serial s : order) {
        Behaviour* b = liveBehaviour(s);
        if (receives(b) && b->started_) b->update();
    }

    // 6. Sequences and delayed calls.
    runTimers();

    // 7. End of frame.
    endOfFrame();
    inFrame_ = false;
}

void World::runPhysicsStep() {
    std::vector<Serial> order;
    for (Behaviour* b : activeBehaviours()) order.push_back(b->serial());
    for (Serial s : order) {
        Behaviour* b = liveBehaviour(s);
        if (receives(b) && b->started_) b->fixedUpdate();
    }
    if (physicsStepHook_) physicsStepHook_(*this, kFixedStep);
    for (RigidBody* body : componentsOfType<RigidBody>()) body->pendingForce = {};

    // Stay callbacks, once per step for every body inside, volumes in object order.
    std::vector<std::pair<Serial, Serial>> stays;
    for (GameObject o : allObjects()) {
        auto it = inside_.find(o.serial());
        if (it == inside_.end()) continue;
        for (Serial body : it->second) stays.emplace_back(o.serial(), body);
    }
    for (auto [volume, body] : stays) {
        if (!isInside(GameObject(volume), GameObject(body))) continue;
        if (!activeInHierarchy(volume)) continue;
        ObjectRec* rec = object(volume);
        std::vector<Serial> parts;
        for (auto& c : rec->components) parts.push_back(c->serial());
        for (Serial p : parts) {
            Behaviour* b = liveBehaviour(p);
            if (receives(b)) b->onTriggerStay({GameObject(body), GameObject(body)});
        }
    }
}

std::set<World::Timer>::iterator World::nextDueTimer() {
    // Earliest due first; dues within the time tolerance of the earliest count as a tie,
    // and ties go in the order the waits were started.
    auto best = timers_.end();
    double earliest = 0;
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->due > scaledTime_ + kTimeEpsilon) break;
        if (it->notBeforeFrame > frame_) continue;
        if (best == timers_.end()) {
            best = it;
            earliest = it->due;
            continue;
        }
        if (it->due > earliest + kTimeEpsilon) break;
        if (it->order < best->order) best = it;
    }
    return best;
}

void World::runTimers() {
    inTimers_ = true;
    for (;;) {
        auto it = nextDueTimer();
        if (it == timers_.end()) break;
        Timer t = *it;
        timers_.erase(it);
        if (t.sequence == 0) {
            Behaviour* b = liveBehaviour(t.owner);
            if (!b) continue;
            std::string error;
            if (!callOperation(*b, t.op, {}, &error)) fault(b->typeName(), error);
            continue;
        }
        auto seq = sequences_.find(t.sequence);
        if (seq == sequences_.end()) continue;
        uint64_t id = t.sequence;
        seq->second.running = true;
        seq->second.handle.resume();
        auto after = sequences_.find(id);
        if (after != sequences_.end()) {
            after->second.running = false;
            if (after->second.cancelled) {
                after->second.handle.destroy();
                sequences_.erase(after);
            }
        }
    }
    inTimers_ = false;
}

void World::endOfFrame() {
    std::vector<Serial> doomed;
    for (GameObject o : allObjects()) {
        ObjectRec* rec = object(o.serial());
        if (rec && rec->pendingDestroy) doomed.push_back(o.serial());
    }
    for (Serial s : doomed) removeNow(s);

    if (pendingLoad_ && pendingLoad_->dueFrame <= frame_) {
        int index = pendingLoad_->buildIndex;
        pendingLoad_.reset();
        switchScene(index);
    }
    input_.endFrame();
}

// ---------------------------------------------------------------- scenes

void World::loadScene(std::string_view name, bool background, std::string_view place) {
    const SceneRegistry::Scene* scene = scenes_.find(name);
    if (!scene || !scene->build) {
        std::string where =
            place.empty() ? std::string("scene ") + std::string(name) : std::string(place);
        fault(where, "scene \"" + std::string(name) + "\" is not in the build");
        return;
    }
    pendingLoad_ = PendingLoad{scene->buildIndex, currentFrame() + (background ? 1 : 0)};
}

void World::loadScene(int buildIndex, bool background, std::string_view place) {
    const SceneRegistry::Scene* scene = scenes_.find(buildIndex);
    if (!scene || !scene->build) {
        std::string where =
            place.empty() ? "scene #" + std::to_string(buildIndex) : std::string(place);
        fault(where,
              "scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    pendingLoad_ = PendingLoad{scene->buildIndex, currentFrame() + (background ? 1 : 0)};
}

void World::switchScene(int buildIndex) {
    const SceneRegistry::Scene* scene = scenes_.find(buildIndex);
    if (!scene || !scene->build) return;
    for (Serial s : std::vector<Serial>(sceneRoots_)) removeNow(s);
    sceneRoots_.clear();

    making_ = true;
    scene->build(*this);
    making_ = false;
    activeScene_ = scene->name;
    activeSceneIndex_ = scene->buildIndex;
    std::vector<GameObject> made;
    for (Serial s : sceneRoots_) made.emplace_back(s);
    finishMaking(made);
    trace_.line("scene " + activeScene_);
}

void World::finishMaking(const std::vector<GameObject>& made) {
    if (objectsMadeHook_) {
        // Scene data goes in before any callback: activating an object here wakes nothing.
        bool wasMaking = making_;
        making_ = true;
        objectsMadeHook_(made);
        making_ = wasMaking;
    }
    std::vector<Serial> order;
    for (GameObject r : made) collectDepthFirst(r.serial(), order);
    for (Serial s : order) {
        for (auto& c : object(s)->components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) stampSites(b->typeName(), *b);
    }
    for (GameObject r : made) {
        if (object(r.serial()) && activeInHierarchy(r.serial())) awakeSubtree(r.serial());
    }
}

void World::launch(const std::function<void(World&)>& makeLaunchObjects,
                   std::string_view firstScene) {
    making_ = true;
    makingPersistent_ = true;
    size_t before = persistentRoots_.size();
    if (makeLaunchObjects) makeLaunchObjects(*this);
    makingPersistent_ = false;
    making_ = false;
    std::vector<GameObject> made;
    for (size_t i = before; i < persistentRoots_.size(); ++i)
        made.emplace_back(persistentRoots_[i]);
    finishMaking(made);

    const SceneRegistry::Scene* scene = scenes_.find(firstScene);
    if (!scene || !scene->build) {
        fault("launch", "scene \"" + std::string(firstScene) + "\" is not in the build");
        return;
    }
    switchScene(scene->buildIndex);
}

void World::shutdown() {
    for (auto& [id, seq] : sequences_) seq.handle.destroy();
    sequences_.clear();
    timers_.clear();
    inside_.clear();
    // Parts may hold nothing but handles, so the order of removal does not matter.
    components_.clear();
    objects_.clear();
    persistentRoots_.clear();
    sceneRoots_.clear();
    pendingLoad_.reset();
    activeScene_.clear();
    activeSceneIndex_ = -1;
    input_.clear();
}

void World::resetForRelaunch() {
    shutdown();
    timeScale_ = 1;
    listenerVolume_ = 1;
    scaledTime_ = 0;
    segmentStartTime_ = 0;
    segmentStartFrame_ = frame_;
    segmentScale_ = timeScale_;
    segmentFps_ = fps_;
    deltaTime_ = 0;
    physicsSteps_ = 0;
    reportedFaults_.clear();
}

// ---------------------------------------------------------------- contacts

bool World::isInside(GameObject volume, GameObject body) const {
    auto it = inside_.find(volume.serial());
    if (it == inside_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), body.serial()) != it->second.end();
}

void World::triggerEnter(GameObject volume, GameObject body) {
    if (!activeInHierarchy(volume.serial()) || !object(body.serial())) return;
    auto& bodies = inside_[volume.serial()];
    if (std::find(bodies.begin(), bodies.end(), body.serial()) == bodies.end())
        bodies.push_back(body.serial());
    std::vector<Serial> parts;
    for (auto& c : object(volume.serial())->components) parts.push_back(c->serial());
    for (Serial p : parts) {
        Behaviour* b = liveBehaviour(p);
        if (receives(b)) b->onTriggerEnter({body, body});
    }
}

void World::triggerExit(GameObject volume, GameObject body) {
    auto it = inside_.find(volume.serial());
    if (it == inside_.end()) return;
    auto pos = std::find(it->second.begin(), it->second.end(), body.serial());
    if (pos == it->second.end()) return;
    it->second.erase(pos);
    if (!object(volume.serial())) return;
    std::vector<Serial> parts;
    for (auto& c : object(volume.serial())->components) parts.push_back(c->serial());
    for (Serial p : parts) {
        Behaviour* b = liveBehaviour(p);
        if (receives(b)) b->onTriggerExit({body, body});
    }
}

void World::collide(GameObject target, GameObject body) {
    if (!activeInHierarchy(target.serial()) || !object(body.serial())) return;
    Collision c{body, body, body.get<RigidBody>()};
    std::vector<Serial> parts;
    for (auto& comp : object(target.serial())->components) parts.push_back(comp->serial());
    for (Serial p : parts) {
        Behaviour* b = liveBehaviour(p);
        if (receives(b)) b->onCollisionEnter(c);
    }
}

void World::applicationPause(bool paused) {
    std::vector<Serial> order;
    for (Behaviour* b : activeBehaviours()) order.push_back(b->serial());
    for (Serial s : order) {
        Behaviour* b = liveBehaviour(s);
        if (receives(b)) b->onApplicationPause(paused);
    }
}

// ---------------------------------------------------------------- sequences

void World::registerSequence(Sequence::promise_type& promise) {
    promise.id = nextSequenceId_++;
    SequenceRec rec;
    rec.handle = coro::coroutine_handle<Sequence::promise_type>::from_promise(promise);
    rec.owner = promise.owner->serial();
    rec.running = true;  // it runs at once, up to its first wait
    // Started by a behaviour whose object is not active: like one whose object was just
    // deactivated, it finishes this first step and ends at its first wait.
    rec.cancelled = !activeInHierarchy(promise.owner->object_);
    sequences_.emplace(promise.id, rec);
}

void World::scheduleWait(uint64_t sequenceId, double seconds) {
    auto it = sequences_.find(sequenceId);
    if (it == sequences_.end()) return;
    if (it->second.cancelled) {
        // Its owner went away during the step: the sequence ends here, at its wait.
        auto handle = it->second.handle;
        sequences_.erase(it);
        handle.destroy();
        return;
    }
    it->second.running = false;
    if (!(seconds >= 0)) seconds = 0;  // also NaN
    timers_.insert(Timer{scaledTime_ + seconds,
                         nextTimerOrder_++,
                         sequenceId,
                         it->second.owner,
                         {},
                         timerNotBefore()});
}

void World::sequenceFinished(uint64_t sequenceId) {
    auto it = sequences_.find(sequenceId);
    if (it == sequences_.end()) return;
    auto handle = it->second.handle;
    sequences_.erase(it);
    handle.destroy();
}

void World::invoke(Behaviour& owner, std::string_view op, double delay) {
    // A delayed call ends with its owner's object like a sequence does, so one asked for by
    // a behaviour whose object is inactive never runs.
    if (!component(owner.serial()) || !activeInHierarchy(owner.object_)) return;
    if (!(delay >= 0)) delay = 0;  // also NaN
    timers_.insert(Timer{scaledTime_ + delay, nextTimerOrder_++, 0, owner.serial(), std::string(op),
                         timerNotBefore()});
}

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

World& Behaviour::runtime() const {
    World* w = world() ? world() : World::current();
    return *w;
}
float Behaviour::deltaTime() const {
    return runtime().deltaTime();
}
float Behaviour::fixedDeltaTime() const {
    return float(World::kFixedStep);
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
    explicit SiteStamper(std::string prefix) : prefix_(std::move(prefix)) {}

protected:
    void onField(std::string_view name, FieldRef ref) override {
        stamp(prefix_ + "." + std::string(name), ref);
    }

private:
    static void stamp(const std::string& place, FieldRef ref) {
        switch (ref.kind) {
            case FieldRef::Kind::Object:
                static_cast<GameObject*>(ref.ptr)->setSite(internSite(place));
                break;
            case FieldRef::Kind::Part:
                ref.setSite(ref.ptr, internSite(place));
                break;
            case FieldRef::Kind::Array: {
                size_t n = ref.size(ref.ptr);
                for (size_t i = 0; i < n; ++i)
                    stamp(place + "[" + std::to_string(i) + "]", ref.element(ref.ptr, i));
                break;
            }
            case FieldRef::Kind::Record: {
                SiteStamper inner(place);
                ref.reflect(ref.ptr, inner);
                break;
            }
            default:
                break;
        }
    }
    std::string prefix_;
};
}  // namespace

void stampSites(std::string_view prefix, Behaviour& behaviour) {
    SiteStamper stamper{std::string(prefix)};
    stamper.self = &behaviour;
    behaviour.reflect(stamper);
}

// ---------------------------------------------------------------- GameObject

namespace {
World::ObjectRec* rec(Serial s) {
    World* w = World::current();
    return w ? w->object(s) : nullptr;
}
const std::string& emptyString() {
    static const std::string e;
    return e;
}
Quat worldRotationOf(const World::ObjectRec* r) {
    Quat q = r->localRotation;
    for (auto* p = rec(r->parent); p; p = rec(p->parent)) q = p->localRotation * q;
    return q;
}
Vec3 worldPositionOf(const World::ObjectRec* r) {
    Vec3 pos = r->localPosition;
    for (auto* p = rec(r->parent); p; p = rec(p->parent))
        pos = p->localRotation.rotate(pos) + p->localPosition;
    return pos;
}
}  // namespace

bool GameObject::exists() const {
    return rec(serial_) != nullptr;
}

bool GameObject::check(std::string_view what) const {
    if (exists()) return true;
    reportEmptyHandle(site_, what);
    return false;
}

const std::string& GameObject::name() const {
    auto* r = rec(serial_);
    return r ? r->name : emptyString();
}
const std::string& GameObject::tag() const {
    auto* r = rec(serial_);
    return r ? r->tag : emptyString();
}
void GameObject::setTag(std::string tag) const {
    if (check("")) rec(serial_)->tag = std::move(tag);
}
bool GameObject::activeSelf() const {
    if (!check("")) return false;
    return rec(serial_)->activeSelf;
}
bool GameObject::activeInHierarchy() const {
    if (!check("")) return false;
    return World::current()->activeInHierarchy(serial_);
}
void GameObject::setActive(bool active) const {
    if (check("")) World::current()->setActive(serial_, active);
}
GameObject GameObject::parent() const {
    auto* r = rec(serial_);
    return r ? GameObject(r->parent) : GameObject();
}
std::vector<GameObject> GameObject::children() const {
    std::vector<GameObject> out;
    if (auto* r = rec(serial_))
        for (Serial c : r->children) out.emplace_back(c);
    return out;
}
GameObject GameObject::find(std::string_view name) const {
    std::string place = siteName(site_) + "/" + std::string(name);
    if (!check("")) return GameObject(0, internSite(place));
    GameObject at = *this;
    while (!name.empty()) {
        size_t slash = name.find('/');
        std::string_view part = name.substr(0, slash);
        GameObject next(0, internSite(place));
        for (GameObject c : at.children()) {
            if (c.name() == part) {
                next = GameObject(c.serial(), internSite(place));
                break;
            }
        }
        if (!next.exists()) return next;
        at = next;
        name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    }
    return at;
}
Vec3 GameObject::position() const {
    if (!check("")) return {};
    return worldPositionOf(rec(serial_));
}
void GameObject::setPosition(Vec3 p) const {
    if (!check("")) return;
    auto* r = rec(serial_);
    if (auto* par = rec(r->parent)) {
        Vec3 pp = worldPositionOf(par);
        Quat pq = worldRotationOf(par);
        r->localPosition = pq.conjugate().rotate(p - pp);
    } else {
        r->localPosition = p;
    }
}
Quat GameObject::rotation() const {
    if (!check("")) return {};
    return worldRotationOf(rec(serial_));
}
void GameObject::setRotation(const Quat& q) const {
    if (!check("")) return;
    auto* r = rec(serial_);
    if (auto* par = rec(r->parent))
        r->localRotation = (worldRotationOf(par).conjugate() * q).normalized();
    else
        r->localRotation = q.normalized();
}
Vec3 GameObject::eulerAngles() const {
    return rotation().toEuler();
}
void GameObject::setEulerAngles(Vec3 d) const {
    setRotation(Quat::fromEuler(d));
}
Vec3 GameObject::localPosition() const {
    auto* r = rec(serial_);
    return r ? r->localPosition : Vec3{};
}
void GameObject::setLocalPosition(Vec3 p) const {
    if (check("")) rec(serial_)->localPosition = p;
}
Quat GameObject::localRotation() const {
    auto* r = rec(serial_);
    return r ? r->localRotation : Quat{};
}
void GameObject::setLocalRotation(const Quat& q) const {
    if (check("")) rec(serial_)->localRotation = q.normalized();
}
Vec3 GameObject::localScale() const {
    auto* r = rec(serial_);
    return r ? r->localScale : Vec3{1, 1, 1};
}
void GameObject::setLocalScale(Vec3 s) const {
    if (check("")) rec(serial_)->localScale = s;
}
void GameObject::rotate(Vec3 axis, float degrees, bool worldSpace) const {
    if (!check("")) return;
    auto* r = rec(serial_);
    Quat turn = Quat::fromAxisAngle(axis, degrees);
    if (!worldSpace) {
        r->localRotation = (r->localRotation * turn).normalized();
    } else {
        setRotation(turn * rotation());
    }
}
void GameObject::destroy() const {
    if (check("")) World::current()->destroy(serial_);
}
void GameObject::dontDestroyOnLoad() const {
    if (check("")) World::current()->markPersistent(serial_);
}

}  // namespace engine
