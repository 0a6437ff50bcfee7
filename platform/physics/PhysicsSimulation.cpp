#include "platform/physics/PhysicsSimulation.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/World.h"
#include "platform/physics/BoxRay.h"

namespace engine {

namespace {

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
btQuaternion toBt(const Quat& q) {
    return btQuaternion(btScalar(q.x), btScalar(q.y), btScalar(q.z), btScalar(q.w));
}
Quat fromBt(const btQuaternion& q) {
    return Quat{q.w(), q.x(), q.y(), q.z()}.normalized();
}

enum class Role { Solid, Body, Volume };

struct Entry {
    Serial object = 0;
    Serial collider = 0;
    Role role = Role::Solid;
    Vec3 size;
    Vec3 center;
    bool kinematic = false;
    float mass = 1;
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCollisionObject> object3d;  // a btRigidBody for solids and bodies
    bool seen = false;
    uint64_t poseStamp = 0;  // the scene object's pose stamp when last mirrored
    uint64_t structure = 0;  // the world's structure version when `rigidBody` was found
    RigidBody* rigidBody = nullptr;
    const Collider* part = nullptr;  // valid while the world's structure stays the same
    uint32_t order = 0;              // its collider's place in depth-first order
};

/// Bullet's islands made from what can move. Bullet's own passes visit every object twice
/// a step to number the dynamic bodies for the union-find and to read the islands back, and
/// give every static one the same marks each time (no island, no solver body, a whole step
/// left); here the static solids get those marks once, as they are filed, and the passes
/// visit the rest in the world's order, numbering and marking them exactly as Bullet does.
class AwakeIslands final : public btSimulationIslandManager {
public:
    explicit AwakeIslands(const std::vector<btCollisionObject*>& awake) : awake_(awake) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* o : awake_) {
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }
    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btCollisionObject* o : awake_) {
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }
    /// The marks Bullet's passes leave on a static object.
    static void markStatic(btCollisionObject& o) {
        o.setIslandTag(-1);
        o.setCompanionId(-2);
        o.setHitFraction(1);
    }

private:
    const std::vector<btCollisionObject*>& awake_;
};

/// Bullet's world, its per-object passes of a step kept to what can move. Bullet files every
/// static solid asleep as it is added and never wakes one (only a forced activation could),
/// so its passes over all objects pass them over: updating bounds visits only the active,
/// saving kinematic motion only kinematic bodies. Skipping them outright leaves every call
/// Bullet makes, and its order, as it was.
class MirrorWorld final : public btDiscreteDynamicsWorld {
public:
    MirrorWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
        // The islands are ours; Bullet frees its island manager as it made it.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = new (btAlignedAlloc(sizeof(AwakeIslands), 16)) AwakeIslands(awake);
    }

    /// Every collision object but the static solids, in the world's array order, and the
    /// kinematic bodies; given afresh whenever objects are added or removed.
    std::vector<btCollisionObject*> awake;
    std::vector<btRigidBody*> kinematic;

    void updateAabbs() override {
        for (btCollisionObject* o : awake)
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }
    void saveKinematicState(btScalar timeStep) override {
        for (btRigidBody* body : kinematic)
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
    }
};

}  // namespace

struct PhysicsSimulation::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    MirrorWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::unordered_map<Serial, Entry> entries;  // by collider serial
    // The same entries by the collider's slot in the world's dense storage, so a step finds
    // each collider's mirror without hashing; checked against the collider's serial.
    std::vector<Entry*> bySlot;
    // Listings of the entries, redone only when an entry is made, rebuilt or dropped.
    bool entriesChanged = true;
    std::vector<Entry*> live;    // every entry
    std::vector<Entry*> moving;  // the dynamic bodies
    std::vector<Entry*> bodies;  // every entry whose object has a rigid body
    // Pair sets kept sorted across steps and diffed in place, so a step allocates nothing.
    using Pairs = std::vector<std::pair<Serial, Serial>>;
    Pairs touching;  // (object, body) solid contacts last step
    // Bodies the simulation itself put inside volumes; a script's own enters are left alone.
    Pairs inside;
    Pairs overlaps;  // this step's (volume object, body object)
    Pairs contacts;  // this step's (solid object, body object)
    std::vector<std::pair<const btCollisionObject*, const Entry*>> byObject;
    std::vector<const btCollisionObject*> rayFound;            // a ray's candidates, storage reused
    std::vector<std::pair<Serial, BodyContact>> bodyContacts;  // (body object, touch), last step
    // What the last full pass over the scene's colliders saw: while the world's structure
    // stays the same, a step visits only the bodies and the watched objects that changed.
    uint64_t syncedStructure = 0;
    std::vector<std::pair<Serial, Entry*>> byObjectSerial;  // sorted by the object's serial
    std::vector<Serial> dormant;  // objects whose colliders were skipped as inactive, sorted
    std::vector<Serial> changed;  // the watched objects that changed, taken from the world
    std::vector<Entry*> moved;    // of them, the entries to pose again

    Impl() {
        dynamics.setGravity({0, -9.81f, 0});
        // Bounds are updated for what moves (Bullet's active bodies) and, by the mirror, for
        // the solids and volumes the scene moved; the rest of a town stands still.
        dynamics.setForceUpdateAllAabbs(false);
        for (Pairs* p : {&touching, &inside, &overlaps, &contacts}) p->reserve(64);
        byObject.reserve(512);
        byObjectSerial.reserve(512);
        bodyContacts.reserve(64);
        rayFound.reserve(64);
        changed.reserve(64);
        moved.reserve(64);
    }
    ~Impl() { clear(); }

    void clear() {
        for (auto& [serial, e] : entries) remove(e);
        entries.clear();
        bySlot.clear();
        live.clear();
        moving.clear();
        bodies.clear();
        dynamics.awake.clear();
        dynamics.kinematic.clear();
        byObject.clear();
        byObjectSerial.clear();
        dormant.clear();
        syncedStructure = 0;
        entriesChanged = true;
        touching.clear();
        inside.clear();
        bodyContacts.clear();
    }

    void remove(Entry& e) {
        if (!e.object3d) return;
        if (auto* rb = btRigidBody::upcast(e.object3d.get()))
            dynamics.removeRigidBody(rb);
        else
            dynamics.removeCollisionObject(e.object3d.get());
        e.object3d.reset();
    }

    btTransform poseOf(GameObject o, const Entry& e) const {
        Quat q = o.rotation();
        Vec3 p = o.position() + q.rotate(e.center);
        return btTransform(toBt(q), toBt(p));
    }

    void build(Entry& e, GameObject o) {
        entriesChanged = true;
        remove(e);
        e.shape = std::make_unique<btBoxShape>(toBt(e.size * 0.5f));
        btTransform pose = poseOf(o, e);
        if (e.role == Role::Volume) {
            auto ghost = std::make_unique<btCollisionObject>();
            ghost->setCollisionShape(e.shape.get());
            ghost->setWorldTransform(pose);
            ghost->setCollisionFlags(ghost->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_STATIC_OBJECT);
            ghost->setUserIndex(int(e.collider & 0x7fffffff));
            // Volumes sense moving bodies, kinematic ones included, and skip the solids.
            dynamics.addCollisionObject(
                ghost.get(), btBroadphaseProxy::SensorTrigger,
                btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter);
            e.object3d = std::move(ghost);
            return;
        }
        float mass = (e.role == Role::Body && !e.kinematic) ? std::max(e.mass, 0.001f) : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) e.shape->calculateLocalInertia(mass, inertia);
        e.motion = std::make_unique<btDefaultMotionState>(pose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, e.motion.get(), e.shape.get(), inertia);
        info.m_friction = 0.8f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setUserPointer(&e);
        if (e.role == Role::Body && e.kinematic) {
            body->setCollisionFlags(body->getCollisionFlags() |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (e.role == Role::Body && !e.kinematic) body->setActivationState(DISABLE_DEACTIVATION);
        if (e.role == Role::Body && e.kinematic) {
            // Bullet files kinematic bodies with the static solids, which volumes never
            // meet; a group of their own lets a path-driven rider cross a volume.
            dynamics.addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                      btBroadphaseProxy::KinematicFilter);
        } else {
            dynamics.addRigidBody(body.get());
        }
        e.object3d = std::move(body);
    }

    /// A dynamic body takes the settings and velocities its scene part holds.
    static void follow(btRigidBody& body, const RigidBody& rb, const Entry& e) {
        // A frozen body keeps the orientation the scene gives it (its heading is the
        // scene's or the rider's to set).
        body.setAngularFactor(rb.freezeRotation ? 0 : 1);
        body.setFriction(rb.friction);
        body.setDamping(rb.drag, rb.angularDrag);
        if (rb.continuousCollision) {
            float smallest = std::min(e.size.x, std::min(e.size.y, e.size.z));
            body.setCcdMotionThreshold(smallest * 0.25f);
            body.setCcdSweptSphereRadius(smallest * 0.45f);
        } else {
            body.setCcdMotionThreshold(0);
        }
        body.setLinearVelocity(toBt(rb.velocity));
        body.setAngularVelocity(rb.freezeRotation ? btVector3(0, 0, 0) : toBt(rb.angularVelocity));
    }

    /// Redoes the listings of the entries after a change.
    void relist() {
        if (!entriesChanged) return;
        entriesChanged = false;
        live.clear();
        moving.clear();
        byObject.clear();
        byObjectSerial.clear();
        for (auto& [serial, e] : entries) {
            live.push_back(&e);
            byObject.emplace_back(e.object3d.get(), &e);
            byObjectSerial.emplace_back(e.object, &e);
        }
        // In depth-first order, as the full pass meets them.
        std::sort(live.begin(), live.end(),
                  [](const Entry* a, const Entry* b) { return a->order < b->order; });
        bodies.clear();
        dynamics.awake.clear();
        dynamics.kinematic.clear();
        for (Entry* e : live) {
            if (e->role == Role::Body && !e->kinematic) moving.push_back(e);
            if (e->rigidBody) bodies.push_back(e);
            if (!e->object3d) continue;
            if (e->role != Role::Solid) dynamics.awake.push_back(e->object3d.get());
            if (e->role == Role::Body && e->kinematic)
                if (auto* body = btRigidBody::upcast(e->object3d.get()))
                    dynamics.kinematic.push_back(body);
        }
        std::sort(dynamics.awake.begin(), dynamics.awake.end(),
                  [](const btCollisionObject* a, const btCollisionObject* b) {
                      return a->getWorldArrayIndex() < b->getWorldArrayIndex();
                  });
        // Nothing else is in Bullet's world: what the passes skip is a static solid.
        btAssert(dynamics.getNumCollisionObjects() == int(live.size()));
        for (Entry* e : live)
            if (e->object3d && e->role == Role::Solid) AwakeIslands::markStatic(*e->object3d);
        std::sort(byObject.begin(), byObject.end());
        std::sort(byObjectSerial.begin(), byObjectSerial.end());
        moved.reserve(live.size());
    }

    /// Mirrors the scene: adds new colliders, rebuilds changed ones, drops gone ones; only
    /// what moved or changed since the last step is touched.
    void sync(World& world) {
        if (!quickSync(world)) fullSync(world);
    }

    /// The step's mirror when the scene's structure is as the last full pass left it and no
    /// collider has to be made, rebuilt or dropped: the bodies follow their scene parts,
    /// and the watched objects that moved are posed again, in depth-first order (the order
    /// the full pass would meet them in, so Bullet sees the same calls). False when a full
    /// pass is needed.
    bool quickSync(World& world) {
        if (syncedStructure == 0 || syncedStructure != world.structureVersion()) return false;
        world.takeWatchedChanges(changed);
        moved.clear();
        for (Serial s : changed) {
            const World::ObjectRec* rec = world.object(s);
            if (!rec) return false;
            if (rec->activeInHierarchy && std::binary_search(dormant.begin(), dormant.end(), s))
                return false;
            auto at = std::lower_bound(byObjectSerial.begin(), byObjectSerial.end(),
                                       std::pair<Serial, Entry*>{s, nullptr});
            for (; at != byObjectSerial.end() && at->first == s; ++at) {
                if (!rec->activeInHierarchy) return false;
                moved.push_back(at->second);
            }
        }
        // A body whose settings changed, or a collider of a moved object whose shape did,
        // is rebuilt by the full pass. (A still solid or volume is read again when its
        // object moves, turns active or the scene's parts change: its shape is the scene's
        // to set while it makes the object.)
        for (const Entry* e : bodies)
            if (settingsChanged(*e)) return false;
        for (const Entry* e : moved)
            if (settingsChanged(*e)) return false;
        std::sort(moved.begin(), moved.end(),
                  [](const Entry* a, const Entry* b) { return a->order < b->order; });
        for (Entry* e : moved)
            if (e->role != Role::Body || e->kinematic) pose(world, *e);
        for (Entry* e : moving) pose(world, *e);
        return true;
    }

    static bool settingsChanged(const Entry& e) {
        const Collider& c = *e.part;
        const RigidBody* rb = e.rigidBody;
        Role role = c.isTrigger ? Role::Volume : (rb ? Role::Body : Role::Solid);
        return e.role != role || !(e.size == c.size) || !(e.center == c.center) ||
               (rb && (e.kinematic != rb->isKinematic || e.mass != rb->mass));
    }

    /// An entry that is not rebuilt: mirrors its object's pose if it moved since it was last
    /// mirrored; a dynamic body takes its scene part's settings and velocities either way.
    void pose(World& world, Entry& e) {
        const World::ObjectRec* rec = world.object(e.object);
        if (!rec) return;
        GameObject o(e.object);
        RigidBody* rb = e.rigidBody;
        // Volumes, solids and kinematic bodies follow the scene; dynamic bodies follow the
        // simulation, unless something in the scene moved them. What did not move since it
        // was last mirrored is left as it is.
        auto* body = btRigidBody::upcast(e.object3d.get());
        uint64_t stamp = rec->poseStamp;
        if (stamp == e.poseStamp) {
            if (body && e.role == Role::Body && !e.kinematic) follow(*body, *rb, e);
            return;
        }
        e.poseStamp = stamp;
        btTransform pose = poseOf(o, e);
        if (e.role != Role::Body || e.kinematic) {
            e.object3d->setWorldTransform(pose);
            if (body && body->getMotionState()) body->getMotionState()->setWorldTransform(pose);
            if (!e.kinematic) dynamics.updateSingleAabb(e.object3d.get());
        } else if (body) {
            btTransform now = body->getWorldTransform();
            bool turned = now.getRotation().angleShortestPath(pose.getRotation()) > 1e-4f;
            if ((now.getOrigin() - pose.getOrigin()).length() > 1e-4f || turned) {
                body->setWorldTransform(pose);
                body->getMotionState()->setWorldTransform(pose);
            }
            // Whoever turns a body by hand takes over its orientation, spin and all.
            if (turned) rb->angularVelocity = {};
            follow(*body, *rb, e);
        }
    }

    /// Every collider of the scene, in depth-first order.
    void fullSync(World& world) {
        world.takeWatchedChanges(changed);
        dormant.clear();
        for (Entry* e : live) e->seen = false;
        size_t seen = 0;
        uint32_t order = 0;
        for (Component* part : world.partsOfType(typeIdOf<Collider>())) {
            auto* c = static_cast<Collider*>(part);
            GameObject o = c->gameObject();
            const World::ObjectRec* rec = world.object(o.serial());
            if (rec) world.watch(o.serial());
            if (rec && !rec->activeInHierarchy) dormant.push_back(o.serial());
            if (!rec || !rec->activeInHierarchy) continue;
            uint32_t slot = ids::index(c->serial());
            if (slot >= bySlot.size()) bySlot.resize(slot + 1, nullptr);
            Entry* mirror = bySlot[slot];
            if (!mirror || mirror->collider != c->serial()) {
                mirror = &entries[c->serial()];
                bySlot[slot] = mirror;
            }
            Entry& e = *mirror;
            // The object's rigid body, looked up again only when the scene's parts changed.
            if (e.structure != world.structureVersion()) {
                e.structure = world.structureVersion();
                e.rigidBody = world.partOf<RigidBody>(o);
            }
            RigidBody* rb = e.rigidBody;
            Role role = c->isTrigger ? Role::Volume : (rb ? Role::Body : Role::Solid);
            bool rebuild = !e.object3d || e.role != role || !(e.size == c->size) ||
                           !(e.center == c->center) ||
                           (rb && (e.kinematic != rb->isKinematic || e.mass != rb->mass));
            if (!e.seen) ++seen;
            e.seen = true;
            e.part = c;
            if (e.order != order) entriesChanged = true;  // the listings keep this order
            e.order = order++;
            e.object = o.serial();
            e.collider = c->serial();
            e.role = role;
            e.size = c->size;
            e.center = c->center;
            if (rb) {
                e.kinematic = rb->isKinematic;
                e.mass = rb->mass;
            }
            uint64_t stamp = rec->poseStamp;
            if (rebuild) {
                build(e, o);
                e.poseStamp = stamp;
                if (rb && !rb->isKinematic)
                    if (auto* body = btRigidBody::upcast(e.object3d.get())) follow(*body, *rb, e);
                continue;
            }
            pose(world, e);
        }
        std::sort(dormant.begin(), dormant.end());
        syncedStructure = world.structureVersion();
        for (auto it = entries.begin(); seen < entries.size() && it != entries.end();) {
            if (!it->second.seen) {
                entriesChanged = true;
                remove(it->second);
                uint32_t slot = ids::index(it->first);
                if (slot < bySlot.size() && bySlot[slot] == &it->second) bySlot[slot] = nullptr;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    /// Each body's touching points with solids and other bodies, for the contact query.
    void recordTouches(const btPersistentManifold& m, const Entry& a, const Entry& b) {
        if (a.role == Role::Volume || b.role == Role::Volume) return;
        for (int p = 0; p < m.getNumContacts(); ++p) {
            const btManifoldPoint& pt = m.getContactPoint(p);
            if (pt.getDistance() > 0) continue;
            // Bullet's normal points from the second object towards the first.
            Vec3 normal = fromBt(pt.m_normalWorldOnB);
            if (a.role == Role::Body)
                bodyContacts.push_back(
                    {a.object, {GameObject(b.object), fromBt(pt.getPositionWorldOnA()), normal}});
            if (b.role == Role::Body)
                bodyContacts.push_back(
                    {b.object, {GameObject(a.object), fromBt(pt.getPositionWorldOnB()), -normal}});
        }
    }

    void step(World& world, double dt) {
        sync(world);
        relist();
        for (Entry* entry : moving) {
            Entry& e = *entry;
            RigidBody* rb = world.partOf<RigidBody>(GameObject(e.object));
            auto* body = btRigidBody::upcast(e.object3d.get());
            if (!rb || !body) continue;
            body->applyCentralForce(toBt(rb->pendingForce));
            if (!rb->freezeRotation) body->applyTorque(toBt(rb->pendingTorque));
        }
        dynamics.stepSimulation(btScalar(dt), 1, btScalar(dt));

        // Write the simulated poses back.
        for (Entry* entry : moving) {
            Entry& e = *entry;
            auto* body = btRigidBody::upcast(e.object3d.get());
            GameObject o(e.object);
            if (!body || !o.exists()) continue;
            btTransform t = body->getWorldTransform();
            Quat q = fromBt(t.getRotation());
            o.setRotation(q);
            o.setPosition(fromBt(t.getOrigin()) - q.rotate(e.center));
            e.poseStamp = world.poseStamp(o.serial());  // its own move, already mirrored
            if (RigidBody* rb = world.partOf<RigidBody>(o)) {
                rb->velocity = fromBt(body->getLinearVelocity());
                rb->angularVelocity = fromBt(body->getAngularVelocity());
            }
        }

        // Contacts of this step, from the narrow phase.
        auto entryOf = [this](const btCollisionObject* o) -> const Entry* {
            auto it =
                std::lower_bound(byObject.begin(), byObject.end(),
                                 std::pair<const btCollisionObject*, const Entry*>{o, nullptr});
            return it != byObject.end() && it->first == o ? it->second : nullptr;
        };
        overlaps.clear();
        contacts.clear();
        bodyContacts.clear();
        int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool real = false;
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= 0) real = true;
            if (!real) continue;
            const Entry* x = entryOf(m->getBody0());
            const Entry* y = entryOf(m->getBody1());
            if (!x || !y) continue;
            recordTouches(*m, *x, *y);
            if (y->role == Role::Body && x->role != Role::Body) std::swap(x, y);
            // Now x is the body when one side is a body.
            if (x->role != Role::Body) continue;
            if (y->role == Role::Volume)
                overlaps.emplace_back(y->object, x->object);
            else
                contacts.emplace_back(y->object, x->object);
            if (y->role == Role::Body) contacts.emplace_back(x->object, y->object);
        }
        sortUnique(overlaps);
        sortUnique(contacts);
        auto has = [](const Pairs& set, const std::pair<Serial, Serial>& pair) {
            return std::binary_search(set.begin(), set.end(), pair);
        };
        // Enter and leave from the difference with the last step.
        for (const auto& pair : overlaps) {
            if (has(inside, pair)) continue;
            if (!world.isInside(GameObject(pair.first), GameObject(pair.second)))
                world.triggerEnter(GameObject(pair.first), GameObject(pair.second));
        }
        for (const auto& pair : inside) {
            if (has(overlaps, pair)) continue;
            world.triggerExit(GameObject(pair.first), GameObject(pair.second));
        }
        inside.swap(overlaps);
        for (const auto& pair : contacts)
            if (!has(touching, pair))
                world.collide(GameObject(pair.first), GameObject(pair.second));
        touching.swap(contacts);
    }

    static void sortUnique(Pairs& pairs) {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    }
};

PhysicsSimulation::PhysicsSimulation() : impl_(std::make_unique<Impl>()) {}
PhysicsSimulation::~PhysicsSimulation() = default;

void PhysicsSimulation::attach(World& world) {
    world.setPhysicsStepHook([this](World& w, double dt) { step(w, dt); });
    world.setPhysicsQueries(this);
}

bool PhysicsSimulation::raycast(Vec3 from, Vec3 direction, float maxDistance, GameObject ignore,
                                RayHit& hit) const {
    if (!(maxDistance > 0) || !(direction.length() > 0)) return false;
    btVector3 a = toBt(from);
    btVector3 dir = toBt(direction).normalized();
    btVector3 b = a + dir * maxDistance;
    boxray::RayCandidates candidates(a, b, impl_->rayFound);
    impl_->dynamics.getBroadphase()->rayTest(a, b, candidates);
    const Entry* nearest = nullptr;
    btScalar best = maxDistance;
    btVector3 bestNormal(0, 1, 0);
    for (const btCollisionObject* object : candidates.found) {
        auto* e = static_cast<const Entry*>(object->getUserPointer());
        // Trigger volumes sense bodies; they are not in the way of a ray.
        if (!e || e->role == Role::Volume || e->object == ignore.serial() || !e->shape) continue;
        btScalar distance;
        btVector3 normal;
        if (!boxray::rayBox(object->getWorldTransform(), e->shape->getHalfExtentsWithMargin(), a,
                            dir, best, distance, normal))
            continue;
        if (nearest && distance >= best) continue;
        nearest = e;
        best = distance;
        bestNormal = normal;
    }
    if (!nearest) return false;
    hit.point = fromBt(a + dir * best);
    hit.normal = fromBt(bestNormal);
    hit.distance = float(best);
    hit.object = GameObject(nearest->object);
    return true;
}

bool PhysicsSimulation::inVolume(Vec3 point, float margin) const {
    struct Volumes : btBroadphaseAabbCallback {
        const Impl* impl = nullptr;
        btVector3 at;
        btScalar margin;
        bool found = false;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto& entries = impl->byObject;
            auto it = std::lower_bound(
                entries.begin(), entries.end(),
                std::pair<const btCollisionObject*, const Entry*>{object, nullptr});
            const Entry* e = it != entries.end() && it->first == object ? it->second : nullptr;
            if (!e || e->role != Role::Volume || !e->shape) return true;
            btVector3 local = object->getWorldTransform().inverse() * at;
            btVector3 half = e->shape->getHalfExtentsWithMargin();
            bool inside = true;
            for (int i = 0; i < 3; ++i) inside = inside && std::abs(local[i]) <= half[i] + margin;
            found = found || inside;
            return !found;
        }
    } volumes;
    volumes.impl = impl_.get();
    volumes.at = toBt(point);
    volumes.margin = std::max(0.0f, margin);
    btVector3 reach(volumes.margin, volumes.margin, volumes.margin);
    impl_->dynamics.getBroadphase()->aabbTest(volumes.at - reach, volumes.at + reach, volumes);
    return volumes.found;
}

void PhysicsSimulation::contacts(GameObject body, std::vector<BodyContact>& out) const {
    out.clear();
    for (const auto& [serial, touch] : impl_->bodyContacts)
        if (serial == body.serial()) out.push_back(touch);
}

void PhysicsSimulation::step(World& world, double dt) {
    impl_->step(world, dt);
}
void PhysicsSimulation::reset() {
    impl_->clear();
}
size_t PhysicsSimulation::bodyCount() const {
    return impl_->entries.size();
}

}  // namespace engine
