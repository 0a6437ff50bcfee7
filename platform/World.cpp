#include "platform/World.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>

namespace engine {

namespace {
World* g_current = nullptr;
}  // namespace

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
            KeyValueStore::Operation writes(services_.store);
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
                KeyValueStore::Operation writes(services_.store);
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
    KeyValueStore::Operation writes(services_.store);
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

// ---------------------------------------------------------------- scenes and launch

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

}  // namespace engine
