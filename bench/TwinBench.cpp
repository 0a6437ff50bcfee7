// The engine's frame against its physical floor. For each level scene, in one run and turn
// about: the whole frame with physics off, the whole frame with physics on, both with the
// bike ridden by random holds of its controls, and the step of the scene's twin: a bare
// Bullet world made from the scene's own colliders (the same boxes, volumes and bodies, the
// same broadphase and solver, the player's chassis on its wheels' ray springs cast as the
// engine casts them), with no engine at all. Prints CPU time a frame (the median of the
// rounds) and the two ratios: the physics part (on minus off) and the whole frame, each over
// the twin's step.
//
//   pillion_twin [--rounds N] [--frames N] [--scene NAME] [--only off|on|twin]
// (--only runs one kind alone, for a profiler.)
#include <btBulletDynamicsCommon.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSession.h"
#include "platform/Control.h"
#include "platform/physics/BoxRay.h"
#include "riding/Motorbike.h"

namespace {

using engine::Vec3;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The same random holds, frame by frame, for every run: a fresh choice every 0.4 s of
/// throttle (mostly held), brake (now and then) and steering (left, right or none).
struct Holds {
    uint32_t state = 0x9e3779b9u;
    bool throttle = false, brake = false;
    int steer = 0;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    /// True on the frames where the holds change.
    bool advance(int64_t frame) {
        if (frame % 20 != 0) return false;
        throttle = next() % 10 < 7;
        brake = next() % 10 == 0;
        steer = int(next() % 3) - 1;
        return true;
    }
};

constexpr engine::Holder kThumb = 7;

/// A level scene launched at 50 fps, its riding controls held by `Holds`.
struct Scene : BenchSession {
    Scene(const std::string& name, bool physics) : BenchSession("pillion-twin") {
        engine::World& w = session->world;
        if (!physics) w.setPhysicsStepHook({});
        session->launch(name);
    }
    engine::Control* control(const char* axis, float value) {
        for (engine::Control* c : world().componentsOfType<engine::Control>())
            if (c->axis == axis && c->value == value) return c;
        return nullptr;
    }
    static void hold(engine::Control* c, bool on) {
        if (!c) return;
        if (on)
            c->press(kThumb);
        else
            c->release(kThumb);
    }
    void frame() {
        engine::World& w = world();
        if (holds.advance(w.frameCount())) {
            if (!throttle) {
                throttle = control("throttle", 1);
                brake = control("brake", 1);
                left = control("steer", -1);
                right = control("steer", 1);
            }
            hold(throttle, holds.throttle);
            hold(brake, holds.brake);
            hold(left, holds.steer < 0);
            hold(right, holds.steer > 0);
        }
        w.runFrame();
    }
    Holds holds;
    engine::Control *throttle = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr;
};

/// CPU seconds a frame over frames [warm, warm + frames) of a fresh launch.
double sceneFrame(const std::string& name, bool physics, int warm, int frames) {
    Scene s(name, physics);
    for (int i = 0; i < warm; ++i) s.frame();
    double t0 = threadCpuSeconds();
    for (int i = 0; i < frames; ++i) s.frame();
    return (threadCpuSeconds() - t0) / frames;
}

/// The scene's colliders on bare Bullet, as the scene has them after its warm-up.
struct Twin {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> kinematic;
    std::vector<const btCollisionObject*> found;
    btRigidBody* chassis = nullptr;
    std::vector<Wheel> wheels;
    float sag = 0.12f;
    float mass = 1;
    btTransform start;  // where a chassis that fell off the world is set back
    Holds holds;
    int64_t frame = 0;
    size_t solids = 0, volumes = 0, bodies = 0;

    static btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }

    explicit Twin(engine::World& w) {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        for (engine::Collider* c : w.componentsOfType<engine::Collider>()) {
            engine::GameObject o = c->gameObject();
            if (!o.activeInHierarchy()) continue;
            engine::Quat q = o.rotation();
            Vec3 p = o.position() + q.rotate(c->center);
            btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), bt(p));
            shapes.push_back(std::make_unique<btBoxShape>(bt(c->size * 0.5f)));
            btBoxShape* shape = shapes.back().get();
            if (c->isTrigger) {
                auto volume = std::make_unique<btCollisionObject>();
                volume->setCollisionShape(shape);
                volume->setWorldTransform(pose);
                volume->setCollisionFlags(volume->getCollisionFlags() |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                          btCollisionObject::CF_STATIC_OBJECT);
                world.addCollisionObject(
                    volume.get(), btBroadphaseProxy::SensorTrigger,
                    btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter);
                objects.push_back(std::move(volume));
                ++volumes;
                continue;
            }
            engine::RigidBody* rb = o.get<engine::RigidBody>().get();
            bool dynamic = rb && !rb->isKinematic;
            float m = dynamic ? std::max(rb->mass, 0.001f) : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (m > 0) shape->calculateLocalInertia(m, inertia);
            motions.push_back(std::make_unique<btDefaultMotionState>(pose));
            btRigidBody::btRigidBodyConstructionInfo info(m, motions.back().get(), shape, inertia);
            info.m_friction = 0.8f;
            auto body = std::make_unique<btRigidBody>(info);
            if (rb) {
                ++bodies;
                body->setActivationState(DISABLE_DEACTIVATION);
            } else {
                ++solids;
            }
            if (rb && rb->isKinematic) {
                body->setCollisionFlags(body->getCollisionFlags() |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
                world.addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                       btBroadphaseProxy::KinematicFilter);
                kinematic.push_back(body.get());
            } else {
                world.addRigidBody(body.get());
            }
            if (dynamic && o.compareTag("Player")) {
                chassis = body.get();
                mass = m;
                start = pose;
                if (Motorbike* bike = o.get<Motorbike>().get()) {
                    wheels = bike->ridden().wheels;
                    sag = std::max(0.02f, bike->ridden().sag);
                }
                // The body's settings as the engine hands them to Bullet.
                chassis->setAngularFactor(btVector3(0, 1, 0));
                chassis->setFriction(rb->friction);
                chassis->setDamping(rb->drag, rb->angularDrag);
                if (rb->continuousCollision) {
                    float smallest = std::min(c->size.x, std::min(c->size.y, c->size.z));
                    chassis->setCcdMotionThreshold(smallest * 0.25f);
                    chassis->setCcdSweptSphereRadius(smallest * 0.45f);
                }
                chassis->setLinearVelocity(bt(rb->velocity));
            }
            objects.push_back(std::move(body));
        }
    }

    /// One ray as the engine casts it: the broadphase's candidates, each box hit exactly.
    bool ray(const btVector3& from, const btVector3& dir, btScalar reach, btScalar& distance) {
        btVector3 to = from + dir * reach;
        engine::boxray::RayCandidates candidates(from, to, found);
        world.getBroadphase()->rayTest(from, to, candidates);
        bool hit = false;
        btScalar best = reach;
        for (const btCollisionObject* o : found) {
            if (o == chassis || !o->hasContactResponse()) continue;
            auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
            btScalar d;
            btVector3 n;
            if (!engine::boxray::rayBox(o->getWorldTransform(), box->getHalfExtentsWithMargin(),
                                        from, dir, best, d, n))
                continue;
            if (hit && d >= best) continue;
            hit = true;
            best = d;
        }
        distance = best;
        return hit;
    }

    /// The chassis on its wheels' springs, driven by the holds; kinematic bodies moving on.
    void step() {
        holds.advance(frame++);
        if (chassis && chassis->getWorldTransform().getOrigin().y() < start.getOrigin().y() - 30) {
            // Off the world: back where it started, as the game's rescue would.
            chassis->setWorldTransform(start);
            chassis->getMotionState()->setWorldTransform(start);
            chassis->setLinearVelocity({0, 0, 0});
            chassis->setAngularVelocity({0, 0, 0});
        }
        if (chassis) {
            const btTransform& t = chassis->getWorldTransform();
            btVector3 up = t.getBasis() * btVector3(0, 1, 0);
            btVector3 forward = t.getBasis() * btVector3(0, 0, 1);
            float share = mass / float(std::max<size_t>(1, wheels.size()));
            bool grounded = false;
            for (const Wheel& w : wheels) {
                // The wheels hang from the chassis's middle, as the bike's do.
                btVector3 mount = t * btVector3(w.x, 0, w.z);
                btScalar d;
                if (!ray(mount, -up, w.travel + w.radius, d)) continue;
                grounded = true;
                float stiffness = share * 9.81f / sag;
                btVector3 v = chassis->getVelocityInLocalPoint(mount - t.getOrigin());
                float force =
                    std::max(0.0f, stiffness * float(w.travel + w.radius - d) -
                                       2 * 0.45f * std::sqrt(stiffness * share) * float(v.dot(up)));
                chassis->applyForce(up * force, mount - t.getOrigin());
            }
            if (grounded) {
                float drive = holds.throttle ? 1 : 0;
                float slow = holds.brake ? 1 : 0;
                btVector3 v = chassis->getLinearVelocity();
                chassis->applyCentralForce(forward * (drive * 6 - slow * 8) * mass -
                                           v * (0.05f * mass));
                chassis->setAngularVelocity(btVector3(0, float(holds.steer) * 0.8f, 0));
            }
        }
        for (btRigidBody* body : kinematic) {
            btTransform t;
            body->getMotionState()->getWorldTransform(t);
            t.setOrigin(t.getOrigin() + t.getBasis() * btVector3(0, 0, 8 * 0.02f));
            body->getMotionState()->setWorldTransform(t);
            body->setWorldTransform(t);
        }
        world.stepSimulation(0.02f, 1, 0.02f);
    }
};

struct TwinCount {
    size_t solids = 0, volumes = 0, bodies = 0, wheels = 0;
};

/// CPU seconds a step of the twin of the scene after its warm-up, over `frames` steps.
double twinStep(const std::string& name, int warm, int frames, TwinCount& count) {
    Scene s(name, true);
    for (int i = 0; i < warm; ++i) s.frame();
    auto twin = std::make_unique<Twin>(s.world());
    twin->frame = warm;
    twin->holds = s.holds;
    for (int i = 0; i < 50; ++i) twin->step();  // its own first second of contacts
    double t0 = threadCpuSeconds();
    for (int i = 0; i < frames; ++i) twin->step();
    double cost = (threadCpuSeconds() - t0) / frames;
    count = {twin->solids, twin->volumes, twin->bodies, twin->wheels.size()};
    return cost;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, model = "unknown", mhz;
    while (std::getline(in, line)) {
        auto value = [&] { return line.substr(line.find(':') + 2); };
        if (line.rfind("model name", 0) == 0 && model == "unknown") model = value();
        if (line.rfind("cpu MHz", 0) == 0 && mhz.empty()) mhz = value();
    }
    return model + (mhz.empty() ? "" : ", " + mhz + " MHz");
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7, frames = 1000;
    const int warm = 100;
    std::vector<std::string> scenes = {"GamePlay", "StuntMode", "RaceMode"};
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--scene" && i + 1 < argc) {
            scenes = {argv[++i]};
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: pillion_twin [--rounds N] [--frames N] [--scene NAME] "
                         "[--only off|on|twin]\n");
            return 2;
        }
    }
    std::printf("CPU %s; load average %s at the start\n", cpuModel().c_str(),
                loadAverage().c_str());
    std::printf(
        "frames %d to %d of a fresh launch, ridden by random holds; CPU time a frame, "
        "median of %d rounds\n",
        warm, warm + frames, rounds);
    std::printf("%-10s %9s %9s %9s %9s %11s %11s  %s\n", "scene", "off us", "on us", "twin us",
                "physics", "physics/tw", "frame/tw", "twin's world");
    for (const std::string& name : scenes) {
        std::vector<double> off, on, twin;
        TwinCount count;
        for (int r = 0; r < rounds; ++r) {
            if (only.empty() || only == "off") off.push_back(sceneFrame(name, false, warm, frames));
            if (only.empty() || only == "on") on.push_back(sceneFrame(name, true, warm, frames));
            if (only.empty() || only == "twin") twin.push_back(twinStep(name, warm, frames, count));
        }
        double a = median(off) * 1e6, b = median(on) * 1e6, c = median(twin) * 1e6;
        std::printf(
            "%-10s %9.2f %9.2f %9.2f %9.2f %10.2fx %10.2fx  %zu solids, %zu volumes, "
            "%zu bodies, %zu wheels\n",
            name.c_str(), a, b, c, b - a, (b - a) / c, b / c, count.solids, count.volumes,
            count.bodies, count.wheels);
    }
    std::printf("load average %s at the end\n", loadAverage().c_str());
    return 0;
}
