/*
 * Turns handles into live records and carries out the operations on scene objects. A handle holds
 * only ids, so each call looks its record up again through the world named in the serial, and a
 * removed object is noticed at that moment. Operations that go through check() report an empty
 * handle under its interned place and then do nothing or give a neutral value. Poses are stored
 * relative to the parent; world poses are worked out by walking up the parents, and each pose
 * change is passed to the world. The last part keeps the process-wide list of static instances,
 * which can be saved, emptied and restored together.
 */
#include "platform/Handle.h"

#include <atomic>
#include <unordered_map>

#include "platform/World.h"

namespace engine {

namespace {
struct NameHash {
    using is_transparent = void;
    // Together with std::equal_to<> in the map, is_transparent lets find() take a string_view
    // directly.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// Interned once: looking a name up again builds no string.
struct SiteTable {
    // Index 0 is taken from the start, so a handle without a place reads "(unnamed)" and the first
    // interned name gets id 1.
    std::vector<std::string> names{"(unnamed)"};
    std::unordered_map<std::string, SiteId, NameHash, std::equal_to<>> ids;
};
SiteTable& sites() {
    // Made on first use, because static instances intern their names while the program starts, in
    // an order that differs between source files.
    static SiteTable table;
    return table;
}
}  // namespace

SiteId internSite(std::string_view name) {
    SiteTable& t = sites();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    // The id is the index the name is about to get, so it must be read before the name is
    // appended.
    SiteId id = SiteId(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& siteName(SiteId site) {
    SiteTable& t = sites();
    return site < t.names.size() ? t.names[site] : t.names[0];
}

void reportEmptyHandle(WorldId world, SiteId site, std::string_view what) {
    World* w = worldById(world);
    if (!w) w = World::reportingWorld();
    if (w) w->faultEmptyHandle(site, what);
}

Component* resolveComponent(Serial serial) {
    World* w = worldById(ids::world(serial));
    return w ? w->component(serial) : nullptr;
}

PartLookup lookUpPart(WorldId world, Serial object, bool (*matches)(const Component&)) {
    PartLookup found;
    World* w = worldById(world);
    World::ObjectRec* rec = w ? w->object(object) : nullptr;
    if (!rec) return found;
    // Set before the search, so the caller has the object's name even when no part matches.
    found.objectName = &rec->name;
    for (auto& c : rec->components) {
        if (matches(*c)) {
            found.part = c.get();
            break;
        }
    }
    return found;
}

void attachPart(WorldId world, GameObject object, std::unique_ptr<Component> part) {
    World* w = worldById(world);
    if (!w) w = World::reportingWorld();
    if (!w) std::abort();  // no world at all to add a part in: a program error, not set-up
    w->attach(object, std::move(part));
}

// ---------------------------------------------------------------- GameObject

namespace {
// Serial 0 names world 0, which is no world, so the result is null; this is what ends the walks up
// the parents at a root.
World::ObjectRec* rec(Serial s) {
    World* w = worldById(ids::world(s));
    return w ? w->object(s) : nullptr;
}
const std::string& emptyString() {
    static const std::string e;
    return e;
}
Quat worldRotationOf(const World::ObjectRec* r) {
    Quat q = r->localRotation;
    // The parent goes on the left because its turn is applied after the child's.
    for (auto* p = rec(r->parent); p; p = rec(p->parent)) q = p->localRotation * q;
    return q;
}
/// Tells the world the object (and so everything below it) has a new pose.
void moved(World::ObjectRec* r) {
    if (World* w = worldById(ids::world(r->serial))) w->markMoved(*r);
}
Vec3 worldPositionOf(const World::ObjectRec* r) {
    Vec3 pos = r->localPosition;
    // Each ancestor turns the point, then shifts it; scale takes no part. A child at (0,0,2) under
    // a parent at (10,0,0) turned 180 degrees about y ends at (10,0,-2).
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
    reportEmptyHandle(world_, site_, what);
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
    return rec(serial_)->activeInHierarchy;
}
void GameObject::setActive(bool active) const {
    if (check("")) worldById(world_)->setActive(serial_, active);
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
    // The place a miss is reported under, interned once per site and path.
    auto placeOf = [&] {
        // A search for "Panel/Title" from a handle placed at "Menu" gives "Menu/Panel/Title".
        std::string place = siteName(site_);
        place += '/';
        place += name;
        return internSite(place);
    };
    if (!check("")) return GameObject(0, placeOf(), world_);
    const World::ObjectRec* at = rec(serial_);
    std::string_view rest = name;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        // For "a/b" the first pass takes "a" and leaves "b"; the second finds no slash, so substr
        // takes the whole rest and the loop ends. Only direct children are compared at each level,
        // and the first with the name wins.
        std::string_view part = rest.substr(0, slash);
        const World::ObjectRec* next = nullptr;
        for (Serial c : at->children) {
            const World::ObjectRec* child = rec(c);
            if (child && child->name == part) {
                next = child;
                break;
            }
        }
        if (!next) return GameObject(0, placeOf(), world_);
        at = next;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    // An empty name never enters the loop and gives this same object, which keeps its own place.
    return GameObject(at->serial, at == rec(serial_) ? site_ : placeOf());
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
        // Undoes worldPositionOf: subtract the parent's position, then turn back. The conjugate is
        // the inverse only for unit quaternions, which is why the rotation setters normalize. With
        // the parent at (10,0,0) turned 180 degrees about y, the world point (10,0,-2) is stored
        // as (0,0,2).
        r->localPosition = pq.conjugate().rotate(p - pp);
    } else {
        r->localPosition = p;
    }
    moved(r);
}
Quat GameObject::rotation() const {
    if (!check("")) return {};
    return worldRotationOf(rec(serial_));
}
void GameObject::setRotation(const Quat& q) const {
    if (!check("")) return;
    auto* r = rec(serial_);
    // World rotation is parent times local, so the local one is the parent's inverse times q.
    if (auto* par = rec(r->parent))
        r->localRotation = (worldRotationOf(par).conjugate() * q).normalized();
    else
        r->localRotation = q.normalized();
    moved(r);
}
Vec3 GameObject::eulerAngles() const {
    return rotation().toEuler();
}
void GameObject::setEulerAngles(Vec3 d) const {
    setRotation(Quat::fromEuler(d));
}
// Unlike position(), the local reads skip check(), so an empty handle gives a neutral value
// without a report.
Vec3 GameObject::localPosition() const {
    auto* r = rec(serial_);
    return r ? r->localPosition : Vec3{};
}
void GameObject::setLocalPosition(Vec3 p) const {
    if (!check("")) return;
    rec(serial_)->localPosition = p;
    moved(rec(serial_));
}
Quat GameObject::localRotation() const {
    auto* r = rec(serial_);
    return r ? r->localRotation : Quat{};
}
void GameObject::setLocalRotation(const Quat& q) const {
    if (!check("")) return;
    rec(serial_)->localRotation = q.normalized();
    moved(rec(serial_));
}
Vec3 GameObject::localScale() const {
    auto* r = rec(serial_);
    return r ? r->localScale : Vec3{1, 1, 1};
}
void GameObject::setLocalScale(Vec3 s) const {
    if (!check("")) return;
    rec(serial_)->localScale = s;
    moved(rec(serial_));
}
void GameObject::rotate(Vec3 axis, float degrees, bool worldSpace) const {
    if (!check("")) return;
    auto* r = rec(serial_);
    Quat turn = Quat::fromAxisAngle(axis, degrees);
    if (!worldSpace) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's. The world case goes through setRotation, which converts to the parent's
        // frame and marks the object moved.
        r->localRotation = (r->localRotation * turn).normalized();
        moved(r);
    } else {
        setRotation(turn * rotation());
    }
}
void GameObject::destroy() const {
    if (check("")) worldById(world_)->destroy(serial_);
}
void GameObject::dontDestroyOnLoad() const {
    if (check("")) worldById(world_)->markPersistent(serial_);
}

}  // namespace engine

namespace engine {

namespace {
// Made on first use, so a static instance can enroll during start-up before this file's own
// statics are set up.
std::vector<StaticSlot*>& staticSlots() {
    static std::vector<StaticSlot*> slots;
    return slots;
}
}  // namespace

void enrollStatic(StaticSlot* slot) {
    staticSlots().push_back(slot);
}

StaticsSnapshot StaticsSnapshot::take() {
    StaticsSnapshot snapshot;
    for (StaticSlot* slot : staticSlots())
        snapshot.held_.push_back({slot, slot->heldSerial(), slot->heldWorld()});
    return snapshot;
}

void StaticsSnapshot::restore() const {
    clearAll();
    // The world matters for an empty slot, which has no serial to take it from.
    for (const Held& h : held_) h.slot->hold(h.serial, h.world);
}

void StaticsSnapshot::clearAll() {
    // Only the serial and world are emptied; StaticRef::hold puts its place back, so a later empty
    // use is still reported by name.
    for (StaticSlot* slot : staticSlots()) slot->hold(0, 0);
}

}  // namespace engine
