/*
 * Keeps a running game's objects and their parts, from creation through waking, deactivation and
 * removal to the change of scene. A serial leads to a slot, and the slot's generation decides
 * whether the serial still resolves; object records own their parts, while a part's slot holds a
 * bare pointer. Structural changes mark the depth-first listings dirty and the next reader
 * rebuilds them, whereas activation changes update flags down the tree at once. A scene switch
 * removes the old scene's roots, builds the new ones with making_ set so that nothing wakes, runs
 * the hook, then wakes the tree parents first.
 */
#include "platform/World.h"

#include "platform/NullServices.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace engine {

// ---------------------------------------------------------------- World

World::World() : id_(registerWorld(this)) {
    // id_ is the first member declared, so registerWorld(this) has already run, before the other
    // members were constructed: it may keep the pointer but must not use the world yet.
    slots_.reserve(1024);
    inside_.reserve(64);
    timers_.reserve(64);
    sequences_.reserve(64);
}

World::~World() {
    // Parts are destroyed while the id is still registered; the id is given back after they are
    // gone.
    shutdown();
    unregisterWorld(id_);
}

KeyValueStore& World::scratchStore() {
    // A world without a save folder (unit tests) keeps its values in a scratch folder.
    static std::unique_ptr<KeyValueStore> scratch;
    if (!scratch) {
        // The process id keeps two processes running at once out of each other's folder: process
        // 4711 uses pillion-scratch-4711. Within one process the store is opened on first use and
        // shared by all worlds that lack their own.
        auto dir = std::filesystem::temp_directory_path() /
                   ("pillion-scratch-" + std::to_string(::getpid()));
        scratch = KeyValueStore::open(dir, {}, nullptr);
    }
    return *scratch;
}

KeyValueStore& World::store() {
    // Callers get a usable store either way; hasStore() tells whether it is a real one.
    return services_.store ? *services_.store : scratchStore();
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
    // The key joins place and message, so two different messages from one place are both traced,
    // and a repeat of the same pair is dropped. The newline keeps "a" + "bc" apart from "ab" +
    // "c".
    std::string key = std::string(place) + "\n" + std::string(message);
    if (!reportedFaults_.insert(key).second) return;
    trace_.line("fault " + std::string(place) + ": " + std::string(message));
}

void World::faultEmptyHandle(SiteId site, std::string_view what) {
    // Checked without building a string: an empty handle may be used every frame.
    if (reportedEmptyHandles_.find(FaultProbe{site, what}) != reportedEmptyHandles_.end()) return;
    reportedEmptyHandles_.insert(FaultKey{site, std::string(what)});
    std::string msg = "empty reference used";
    if (!what.empty()) msg += std::string(" (") + std::string(what) + ")";
    // This goes through the text-keyed check in fault() as well: two sites with the same name and
    // the same `what` produce a single line.
    fault(siteName(site), msg);
}

// ---------------------------------------------------------------- dense storage

Serial World::allocateSlot() {
    uint32_t index;
    if (!freeSlots_.empty()) {
        // The slot freed last is reused first. Its generation was already moved on by freeSlot, so
        // the new serial differs from the old one at the same index.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        // Indices stop one short of what kIndexBits can hold, so the all-ones index is never
        // handed out. Running out ends the process, as there is no serial to return.
        if (index >= (1u << ids::kIndexBits) - 1) {
            std::fputs("pillion: too many objects in one world\n", stderr);
            std::abort();
        }
        // Growing slots_ moves the slots but not the object records, which live on the heap; an
        // ObjectRec pointer stays good across this, a Slot reference does not.
        slots_.emplace_back();
    }
    return ids::make(id_, index, slots_[index].generation);
}

// Frees an object's or a part's slot. For an object this destroys the record and the parts it
// owns; for a part it only forgets the pointer, since the record still owns the part.
void World::freeSlot(Serial serial) {
    Slot& s = slots_[ids::index(serial)];
    s.object.reset();
    s.component = nullptr;
    // A new generation empties every handle to what was here; 0 is never a generation.
    s.generation = (s.generation + 1) & ((1u << ids::kGenerationBits) - 1);
    // After the highest generation the mask gives 0, which is skipped, so the count goes on from
    // 1.
    if (s.generation == 0) s.generation = 1;
    freeSlots_.push_back(ids::index(serial));
}

// Creates the record without running any callback. An empty or stale parent makes the object a
// root, listed as persistent during launch and under the active scene otherwise.
GameObject World::createObject(std::string name, GameObject parent, bool active) {
    Serial s = allocateSlot();
    auto rec = std::make_unique<ObjectRec>();
    rec->serial = s;
    rec->name = std::move(name);
    rec->activeSelf = active;
    // The clock starts at 1 and is raised before use, so the first stamp is 2 and 0 stays free to
    // mean "no object" in poseStamp().
    rec->poseStamp = ++poseClock_;
    ObjectRec* p = object(parent.serial());
    if (p) {
        rec->parent = p->serial;
        p->children.push_back(s);
        // An active child of an inactive parent starts inactive in the hierarchy, with activeSelf
        // still true for when the parent turns on.
        rec->activeInHierarchy = active && p->activeInHierarchy;
    } else {
        rec->activeInHierarchy = active;
        if (makingPersistent_)
            persistentRoots_.push_back(s);
        else
            sceneRoots_.push_back(s);
    }
    slots_[ids::index(s)].object = std::move(rec);
    ++liveObjects_;
    listingsDirty_ = true;
    ++structureVersion_;
    return GameObject(s);
}

void World::attach(GameObject object, std::unique_ptr<Component> component) {
    ObjectRec* rec = this->object(object.serial());
    if (!rec) {
        fault(siteName(object.site()), "part added to an object that does not exist");
        // An orphan gets no serial, world or object. It is kept because addComponent returns a
        // reference to it, and it lives until shutdown().
        orphans_.push_back(std::move(component));
        return;
    }
    Serial s = allocateSlot();
    component->world_ = this;
    component->serial_ = s;
    component->object_ = rec->serial;
    // The address taken here survives the move into rec->components below, because moving a
    // unique_ptr does not move the part.
    slots_[ids::index(s)].component = component.get();
    Component* c = component.get();
    rec->components.push_back(std::move(component));
    listingsDirty_ = true;
    ++structureVersion_;
    if (c->isBehaviour()) {
        auto* b = static_cast<Behaviour*>(c);
        stampSites(b->typeName(), *b, id_);
        // A behaviour added to a live, active object is created at once.
        if (!making_ && rec->activeInHierarchy && !b->awoken_) {
            // Set before the call, so an awake() that leads back to this behaviour cannot wake it
            // twice.
            b->awoken_ = true;
            Operation op(*this);
            b->awake();
        }
    }
}

// Lists a parent before its children. It walks the records rather than the cached listing, since
// finishMaking wants just the roots it was given.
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
    const std::vector<Serial>& order = objectsInOrder();
    std::vector<GameObject> out;
    out.reserve(order.size());
    for (Serial s : order) out.emplace_back(s);
    return out;
}

// ---------------------------------------------------------------- listings

void World::listDepthFirst(Serial serial) const {
    // Inactive and disabled behaviours are listed too. Activation does not mark the listings
    // dirty, so whether a behaviour may be called is decided later, in receivingOf().
    ObjectRec* rec = object(serial);
    if (!rec) return;
    rec->order = uint32_t(objectOrder_.size());
    objectOrder_.push_back(serial);
    for (auto& c : rec->components) {
        TypeId type = c->typeId();
        auto it = std::find_if(partsByType_.begin(), partsByType_.end(),
                               [type](const auto& e) { return e.first == type; });
        if (it == partsByType_.end()) {
            partsByType_.emplace_back(type, std::vector<Component*>{});
            // emplace_back may have moved the entries, so the iterator is taken afresh.
            it = partsByType_.end() - 1;
        }
        it->second.push_back(c.get());
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c.get());
        behaviours_.push_back(b->serial());
        if (b->callbacks_ & kUpdateCallback) updateList_.push_back(b->serial());
        if (b->callbacks_ & kFixedUpdateCallback) fixedList_.push_back(b->serial());
        if (b->callbacks_ & kPauseCallback) pauseList_.push_back(b->serial());
        if (!b->started_) unstarted_.push_back(b->serial());
    }
    for (Serial child : rec->children) listDepthFirst(child);
}

void World::refreshListings() const {
    if (!listingsDirty_) return;
    // Cleared before the walk; any later structural change sets it again and the next reader
    // rebuilds.
    listingsDirty_ = false;
    objectOrder_.clear();
    behaviours_.clear();
    updateList_.clear();
    fixedList_.clear();
    pauseList_.clear();
    unstarted_.clear();
    // Emptied, not dropped, so their storage is reused.
    for (auto& [type, parts] : partsByType_) parts.clear();
    for (Serial s : persistentRoots_) listDepthFirst(s);
    for (Serial s : sceneRoots_) listDepthFirst(s);
}

const std::vector<Component*>& World::partsOfType(TypeId type) const {
    refreshListings();
    for (auto& [t, parts] : partsByType_)
        if (t == type) return parts;
    // A class with no parts gets an empty entry, so there is a list to return by reference; later
    // rebuilds fill it.
    partsByType_.emplace_back(type, std::vector<Component*>{});
    return partsByType_.back().second;
}

const std::vector<Serial>& World::objectsInOrder() const {
    refreshListings();
    return objectOrder_;
}

// Includes behaviours on inactive objects, unlike firstActiveOfType().
std::vector<Behaviour*> World::behavioursOfType(std::string_view typeName) const {
    std::vector<Behaviour*> out;
    refreshListings();
    for (Serial s : behaviours_) {
        Behaviour* b = liveBehaviour(s);
        if (b && typeName == b->typeName()) out.push_back(b);
    }
    return out;
}

Behaviour* World::firstActiveOfType(std::string_view typeName) const {
    refreshListings();
    // One class per name: find its list by the first part's name, then walk only that list.
    for (const auto& [type, parts] : partsByType_) {
        if (parts.empty() || !parts.front()->isBehaviour() || typeName != parts.front()->typeName())
            continue;
        for (Component* c : parts)
            if (activeInHierarchy(c->object_)) return static_cast<Behaviour*>(c);
        return nullptr;
    }
    return nullptr;
}

bool World::receives(const Behaviour* b) const {
    return b && b->enabled && activeInHierarchy(b->object_);
}

Behaviour* World::liveBehaviour(Serial serial) const {
    Component* c = component(serial);
    return c && c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
}

// Copies serials rather than pointers, so a callback that causes a rebuild of `list` leaves `out`
// intact, and a behaviour gone in the meantime can be recognised because its serial no longer
// resolves.
void World::receivingOf(const std::vector<Serial>& list, std::vector<Serial>& out) {
    out.clear();
    for (Serial s : list)
        if (receives(liveBehaviour(s))) out.push_back(s);
}

// ---------------------------------------------------------------- activation

void World::setHierarchyActive(ObjectRec& rec, bool parentActive) {
    bool now = parentActive && rec.activeSelf;
    // Stopping here is enough, because the states below depend on this one. If a parent turns on
    // while this object's activeSelf is false, it stays inactive and so does its whole subtree.
    if (now == rec.activeInHierarchy) return;
    rec.activeInHierarchy = now;
    if (rec.watched) noteWatchedChange(rec);
    for (Serial c : rec.children)
        if (ObjectRec* child = object(c)) setHierarchyActive(*child, now);
}

void World::watch(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec || rec->watched) return;
    rec->watched = true;
    // Each watched object is listed at most once: room for all of them now means a frame
    // never grows the list.
    if (watchedChanges_.capacity() < ++watchedObjects_)
        watchedChanges_.reserve(2 * watchedObjects_);
}

void World::takeWatchedChanges(std::vector<Serial>& out) {
    out.clear();
    out.swap(watchedChanges_);
    // The swap left the world with the caller's old storage, which may be smaller; it is brought
    // up to the same room so that noteWatchedChange() need not grow it in a frame.
    if (watchedChanges_.capacity() < out.capacity()) watchedChanges_.reserve(out.capacity());
    // Clearing the flag lets the object be listed again. Without it, later moves would go
    // unnoticed by the mirror.
    for (Serial s : out)
        if (ObjectRec* rec = object(s)) rec->changeListed = false;
}

void World::setActive(Serial serial, bool active) {
    ObjectRec* rec = object(serial);
    if (!rec || rec->activeSelf == active) return;
    bool wasActive = rec->activeInHierarchy;
    ObjectRec* parent = object(rec->parent);
    bool parentActive = !parent || parent->activeInHierarchy;
    if (!active) {
        // This must come before the flags change: onDeactivatedSubtree() skips whatever is already
        // inactive, so afterwards it would find nothing to cancel.
        if (wasActive) onDeactivatedSubtree(serial);
        rec->activeSelf = false;
        setHierarchyActive(*rec, parentActive);
        return;
    }
    rec->activeSelf = true;
    setHierarchyActive(*rec, parentActive);
    // Switching on an object below an inactive parent records activeSelf but wakes nothing; it
    // wakes when the parent is activated. While objects are being made, waking is left to
    // finishMaking().
    if (!wasActive && rec->activeInHierarchy && !making_) awakeSubtree(serial);
}

void World::awakeSubtree(Serial serial) {
    awakeDepthFirst(serial);
}

// Wakes parts in the order they were added, then the children, each behaviour once in its life. A
// behaviour's `enabled` flag is not looked at, so disabled ones wake too.
void World::awakeDepthFirst(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec || !rec->activeInHierarchy) return;
    // The parts and children there when the visit begins: an awake callback may add more
    // (a part added to an active object wakes at once), never remove any.
    size_t children = rec->children.size();
    size_t parts = rec->components.size();
    for (size_t i = 0; i < parts && i < rec->components.size(); ++i) {
        Behaviour* b = liveBehaviour(rec->components[i]->serial());
        // Activity is tested again for each part, because an earlier part's awake() may have
        // switched the object off. Parts left out then still have awoken_ false and wake at the
        // next activation.
        if (b && !b->awoken_ && rec->activeInHierarchy) {
            b->awoken_ = true;
            Operation op(*this);
            b->awake();
        }
    }
    for (size_t i = 0; i < children && i < rec->children.size(); ++i)
        awakeDepthFirst(rec->children[i]);
}

void World::onDeactivatedSubtree(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec || !rec->activeInHierarchy) return;  // already inactive below an inactive child
    for (auto& c : rec->components) cancelOwnedBy(c->serial());
    // A volume that goes inactive drops its bodies without leave callbacks.
    std::erase_if(inside_, [serial](const auto& e) { return e.first == serial; });
    for (Serial c : rec->children) onDeactivatedSubtree(c);
}

// Ends the sequences and delayed calls of one part. The index moves on only when nothing was
// erased, since erasing brings the next entry to the same place.
void World::cancelOwnedBy(Serial behaviour) {
    for (size_t i = 0; i < sequences_.size();) {
        SequenceRec& rec = sequences_[i].rec;
        if (rec.owner != behaviour) {
            ++i;
            continue;
        }
        // A coroutine must not be destroyed while it is executing, which happens when a sequence
        // deactivates its own object.
        if (rec.running) {
            // It finishes the step under way and ends at its next wait.
            rec.cancelled = true;
            ++i;
        } else {
            // The handle is copied out because erasing ends `rec`. The entry goes before the frame
            // is destroyed, so destructors run by that frame no longer find it in sequences_.
            auto handle = rec.handle;
            sequences_.erase(sequences_.begin() + long(i));
            handle.destroy();
        }
    }
    std::erase_if(timers_,
                  [behaviour](const Timer& t) { return t.sequence == 0 && t.owner == behaviour; });
}

// Stamps the whole subtree, inactive objects included, because a child's pose in the world follows
// its parent's.
void World::markMoved(ObjectRec& rec) {
    rec.poseStamp = ++poseClock_;
    if (rec.watched) noteWatchedChange(rec);
    for (Serial c : rec.children)
        if (ObjectRec* child = object(c)) markMoved(*child);
}

// Only marks the object; the record stays until removeNow(). Two calls on one object count once in
// pendingDestroys_, matching the single decrement there. Children are not marked, as they go with
// their parent.
void World::destroy(Serial serial) {
    if (ObjectRec* rec = object(serial)) {
        if (!rec->pendingDestroy) ++pendingDestroys_;
        rec->pendingDestroy = true;
    }
}

void World::markPersistent(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec) return;
    if (rec->parent != 0) {
        fault(rec->name, "only a root object can survive scene loads");
        return;
    }
    // An object already persistent is not found here, so a second call changes nothing.
    auto it = std::find(sceneRoots_.begin(), sceneRoots_.end(), serial);
    if (it != sceneRoots_.end()) {
        sceneRoots_.erase(it);
        persistentRoots_.push_back(serial);
        listingsDirty_ = true;
        ++structureVersion_;
    }
}

// Takes out the subtree at once, children first and from the last to the first, without running
// any behaviour callback.
void World::removeNow(Serial serial) {
    ObjectRec* rec = object(serial);
    if (!rec) return;
    while (!rec->children.empty()) {
        size_t before = rec->children.size();
        removeNow(rec->children.back());
        // A removed child erases itself from this list. If its serial no longer resolved, nothing
        // shrank, and the entry is dropped here so that the loop ends.
        if (rec->children.size() == before) rec->children.pop_back();
    }
    for (auto& c : rec->components) {
        cancelOwnedBy(c->serial());
        // The part itself lives on in rec->components until the object's own slot is freed below.
        freeSlot(c->serial());
    }
    std::erase_if(inside_,
                  [serial](const auto& e) { return e.first == serial || e.second == serial; });
    if (ObjectRec* p = object(rec->parent)) {
        std::erase(p->children, serial);
    } else {
        std::erase(persistentRoots_, serial);
        std::erase(sceneRoots_, serial);
    }
    // The counters are settled before freeSlot(serial), which destroys the record `rec` points to.
    if (rec->pendingDestroy) --pendingDestroys_;
    if (rec->watched) --watchedObjects_;
    freeSlot(serial);
    --liveObjects_;
    listingsDirty_ = true;
    ++structureVersion_;
}

// ---------------------------------------------------------------- operations by name

bool World::callOperation(Behaviour& target, std::string_view op, const std::vector<Arg>& args,
                          std::string* error) {
    // Opened before the lookup, so whatever the operation writes to the store is committed
    // together when this call, or an outer operation around it, ends.
    Operation scope(*this);
    OpFinder finder(op);
    finder.self = &target;
    target.reflect(finder);
    if (!finder.found) {
        if (error) *error = std::string(target.typeName()) + " has no operation " + std::string(op);
        return false;
    }
    // Only a surplus is refused: two arguments for an operation of arity 1 fail, while none at all
    // are passed on to invoke().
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
    // One press or one slider move is one operation of the player's, however many bindings
    // it runs: their writes are committed together.
    Operation scope(*this);
    // Copy: an operation may change the very control that called it.
    std::vector<Binding> copy = bindings;
    for (const Binding& b : copy) {
        // Looked up at each binding's turn, so a target removed by an earlier one is reported
        // rather than called. A failed binding does not stop those after it.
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
    // An unknown index or a scene without a builder leaves the current scene as it is and does not
    // count as a load.
    if (!scene || !scene->build) return;
    ++sceneLoads_;
    // Walks a copy, because removeNow() erases each root from sceneRoots_. Persistent roots are
    // untouched.
    for (Serial s : std::vector<Serial>(sceneRoots_)) removeNow(s);
    sceneRoots_.clear();

    // Holds back the awake() calls in attach() and setActive(), so the first callback finds the
    // whole scene built.
    making_ = true;
    scene->build(*this);
    making_ = false;
    // Set before finishMaking(), so awake callbacks already read the new scene's name and index.
    activeScene_ = scene->name;
    activeSceneIndex_ = scene->buildIndex;
    // A copy again: awake callbacks may create further roots, which would grow sceneRoots_ during
    // the walk.
    std::vector<GameObject> made;
    for (Serial s : sceneRoots_) made.emplace_back(s);
    finishMaking(made);
    // Written after the callbacks, so lines logged by awake() come before the scene line in the
    // trace.
    trace_.line("scene " + activeScene_);
}

void World::finishMaking(const std::vector<GameObject>& made) {
    if (objectsMadeHook_) {
        // Scene data goes in before any callback: activating an object here wakes nothing.
        bool wasMaking = making_;
        making_ = true;
        objectsMadeHook_(made);
        // Put back to its earlier value rather than to false, so a caller still making objects
        // keeps callbacks held.
        making_ = wasMaking;
    }
    std::vector<Serial> order;
    for (GameObject r : made) collectDepthFirst(r.serial(), order);
    for (Serial s : order) {
        // collectDepthFirst() lists only serials that resolve, hence no null test. attach() has
        // stamped these behaviours before; this pass comes after the scene build and the hook, and
        // still ahead of any awake().
        for (auto& c : object(s)->components)
            if (c->isBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                stampSites(b->typeName(), *b, id_);
            }
    }
    for (GameObject r : made) {
        if (object(r.serial()) && activeInHierarchy(r.serial())) awakeSubtree(r.serial());
    }
}

void World::launch(const std::function<void(World&)>& makeLaunchObjects,
                   std::string_view firstScene) {
    making_ = true;
    makingPersistent_ = true;
    // Only roots added from this point on are finished below; with 2 persistent roots already
    // there, the loop starts at index 2.
    size_t before = persistentRoots_.size();
    if (makeLaunchObjects) makeLaunchObjects(*this);
    makingPersistent_ = false;
    making_ = false;
    std::vector<GameObject> made;
    for (size_t i = before; i < persistentRoots_.size(); ++i)
        made.emplace_back(persistentRoots_[i]);
    // Launch objects wake before the first scene is built, and stay awake even if that scene turns
    // out to be missing.
    finishMaking(made);

    const SceneRegistry::Scene* scene = scenes_.find(firstScene);
    if (!scene || !scene->build) {
        fault("launch", "scene \"" + std::string(firstScene) + "\" is not in the build");
        return;
    }
    switchScene(scene->buildIndex);
}

void World::shutdown() {
    // Coroutine frames go first, while the objects and parts their locals may refer to still
    // exist.
    for (auto& e : sequences_) e.rec.handle.destroy();
    sequences_.clear();
    timers_.clear();
    inside_.clear();
    // Parts may hold nothing but handles, so the order of removal does not matter. Every
    // slot moves to a new generation, so no handle of this run resolves in the next.
    freeSlots_.clear();
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // Slots already free are passed over; their generation moved on when they were freed.
        if (s.object || s.component) freeSlot(ids::make(id_, i, s.generation));
    }
    freeSlots_.clear();
    // Filled from the highest index down because allocateSlot() takes from the back: three slots
    // give 2, 1, 0, and the next run receives 0, 1, 2 again.
    for (uint32_t i = uint32_t(slots_.size()); i-- > 0;) freeSlots_.push_back(i);
    orphans_.clear();
    liveObjects_ = 0;
    pendingDestroys_ = 0;
    persistentRoots_.clear();
    sceneRoots_.clear();
    listingsDirty_ = true;
    ++structureVersion_;
    watchedChanges_.clear();
    watchedObjects_ = 0;
    pendingLoad_.reset();
    activeScene_.clear();
    activeSceneIndex_ = -1;
    input_.clear();
}

void World::vibrate(int milliseconds) {
    // Zero and negative lengths are dropped here and never reach the app services.
    if (vibrationOn_ && milliseconds > 0) app().vibrate(milliseconds);
}

void World::resetForRelaunch() {
    shutdown();
    timeScale_ = 1;
    listenerVolume_ = 1;
    vibrationOn_ = true;
    tiltSteering_ = false;
    scaledTime_ = 0;
    segmentStartTime_ = 0;
    // The frame clock goes on, so scaled time must count from the present frame. After 600 frames
    // at 60 fps, realTime() still reads 10 while scaled time restarts at 0.
    segmentStartFrame_ = frame_;
    // Reads the time scale reset above, so it has to follow that line.
    segmentScale_ = timeScale_;
    segmentFps_ = fps_;
    deltaTime_ = 0;
    physicsSteps_ = 0;
    // Cleared after shutdown(), so a fault reported during the teardown can be reported again in
    // the new run.
    reportedFaults_.clear();
    reportedEmptyHandles_.clear();
}

}  // namespace engine
