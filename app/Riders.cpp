#include "app/Riders.h"

#include <algorithm>
#include <cmath>

#include "career/Gamecontroller.h"
#include "progress/Gamemanager.h"
#include "race/RaceController.h"
#include "stunt/StuntController.h"

namespace app {

using namespace engine;

void seconds(World& w, double s) {
    for (int i = 0; i < int(s * w.fps() + 0.5); ++i) w.runFrame();
}

namespace {

/// Moves the bike a step towards `to` (on the ground plane at `height`), facing its way;
/// false when it is there already.
bool rideTowards(GameObject bike, Vec3 to, float speed, float dt, float height) {
    Vec3 p = bike.position();
    Vec3 d{to.x - p.x, 0, to.z - p.z};
    float len = d.length();
    if (len < 0.05f) return false;
    float step = std::min(len, speed * dt);
    bike.setPosition({p.x + d.x / len * step, height, p.z + d.z / len * step});
    bike.setEulerAngles({0, std::atan2(d.x, d.z) * 57.29578f, 0});
    return true;
}

/// The bike's body when it may move: present and not held by the level.
RigidBody* freeBody(GameObject bike) {
    RigidBody* body = bike.get<RigidBody>().get();
    if (!body) return nullptr;
    body->velocity = {};
    return body->isKinematic ? nullptr : body;
}

GameObject firstActive(const Runtime& w, const char* type) {
    Behaviour* b = w.firstActiveOfType(type);
    return b ? b->gameObject() : GameObject();
}

/// The built-in rider of a career level: rides the town's streets to whichever mission
/// volume is armed, waits in a pick-up zone until the passenger is seated, and taps the
/// panels' buttons. Contacts come from the physics simulation, as they would for a player.
class CareerRider final : public Behaviour {
    PILLION_BEHAVIOUR(CareerRider)
public:
    static constexpr float kStreet = 120;
    static constexpr float kSpeed = 16;  // m/s

    void fixedUpdate() override {
        Gamecontroller* gc = Gamecontroller::instance.get();
        if (!gc) return;
        GameObject bike = gc->playerBike;
        RigidBody* body = bike.get<RigidBody>().get();
        if (!body) return;
        body->velocity = {};
        if (body->isKinematic) return;  // held by the mission
        GameObject target = armedVolume(*gc);
        if (!target.exists()) return;
        Vec3 p = bike.position();
        Vec3 t = target.position();
        Vec3 way = waypoint(p, t);
        Vec3 d{way.x - p.x, 0, way.z - p.z};
        float len = d.length();
        if (len < 0.05f) return;  // there: stay until the stage moves on
        float step = std::min(len, kSpeed * fixedDeltaTime());
        bike.setPosition({p.x + d.x / len * step, 0.6f, p.z + d.z / len * step});
        bike.setEulerAngles({0, std::atan2(d.x, d.z) * 57.29578f, 0});
    }

private:
    static bool street(float v) {
        float r = std::fmod(std::abs(v), kStreet);
        return r < 0.5f || r > kStreet - 0.5f;
    }
    static float snap(float v) { return std::round(v / kStreet) * kStreet; }

    /// The next point on the way from p to t along the street grid.
    static Vec3 waypoint(Vec3 p, Vec3 t) {
        bool vertical = street(p.x), horizontal = street(p.z);
        if ((vertical && std::abs(p.x - t.x) < 0.5f) || (horizontal && std::abs(p.z - t.z) < 0.5f))
            return t;
        if (vertical && horizontal) {
            if (street(t.x)) return {t.x, 0, snap(p.z)};  // along this cross street to t's street
            return {snap(p.x), 0, t.z};
        }
        // Between crossings: ride on to the crossing that lies towards the target.
        if (vertical) {
            float z = t.z > p.z ? std::ceil(p.z / kStreet) * kStreet
                                : std::floor(p.z / kStreet) * kStreet;
            return {snap(p.x), 0, z};
        }
        float x =
            t.x > p.x ? std::ceil(p.x / kStreet) * kStreet : std::floor(p.x / kStreet) * kStreet;
        return {x, 0, snap(p.z)};
    }

    GameObject armedVolume(Gamecontroller& gc) {
        // The level without a passenger (its phone hidden) has no meeting point to ride to.
        if (gc.mobile.activeSelf())
            if (Behaviour* b = runtime().firstActiveOfType("Lvl1Trigger")) return b->gameObject();
        for (GameObject o : {gc.trigger1, gc.trigger2, gc.trigger3, gc.lvl2trigger2,
                             gc.lvl3trigger2, gc.lvl4trigger1, gc.lvl6trigger1})
            if (o.exists() && o.activeInHierarchy()) return o;
        Behaviour* complete = runtime().firstActiveOfType("lvlcompletetrigger");
        return complete ? complete->gameObject() : GameObject();
    }
};

/// The stunt rider: to the course's pick-up zone while it is there (waiting for the
/// passenger), then over the course to its finish.
class StuntRider final : public Behaviour {
    PILLION_BEHAVIOUR(StuntRider)
public:
    static constexpr float kSpeed = 25;  // m/s

    void fixedUpdate() override {
        StuntController* sc = StuntController::instance.get();
        if (!sc) return;
        GameObject bike = sc->playerBike;
        if (!freeBody(bike)) return;
        // Only course 3 carries a passenger; elsewhere its meeting point is off the course.
        GameObject pickup = firstActive(runtime(), "StuntModetrigger1");
        if (pickup.exists() && Gamemanager::instance->StuntSelectedlevel == 3) {
            Vec3 at = pickup.position();
            rideTowards(bike, at, kSpeed, fixedDeltaTime(), at.y);
            return;
        }
        GameObject finish = firstActive(runtime(), "Finish");
        if (!finish.exists()) return;
        // Over the ramps and gaps in one long jump, coming down onto the last deck before the
        // finish gate.
        Vec3 at = finish.position();
        Vec3 p = bike.position();
        float away = Vec3{at.x - p.x, 0, at.z - p.z}.length();
        float height = at.y + std::clamp(away - 6, 0.0f, 9.0f);
        rideTowards(bike, at, kSpeed, fixedDeltaTime(), height);
    }
};

/// The race rider: once the countdown has released the controls, laps the track along the
/// first rival's line, a little faster than any rival.
class RaceRider final : public Behaviour {
    PILLION_BEHAVIOUR(RaceRider)
public:
    void fixedUpdate() override {
        RaceController* rc = RaceController::instance.get();
        if (!rc || !rc->playerUI.activeSelf()) return;
        GameObject bike = rc->Bikes.empty() ? GameObject() : rc->Bikes[0].parent();
        if (!freeBody(bike)) return;
        const std::vector<Vec3>* path = line(*rc);
        if (!path || path->size() < 2) return;
        if (next_ >= path->size()) next_ = nearest(*path, bike.position());
        float height = bike.position().y;
        if (!rideTowards(bike, (*path)[next_], 30, fixedDeltaTime(), height))
            next_ = (next_ + 1) % path->size();
    }

private:
    const std::vector<Vec3>* line(RaceController& rc) {
        for (GameObject rival : {rc.lvl1enemy, rc.lvl2enemy1, rc.lvl3enemy1, rc.lvl4enemy1,
                                 rc.lvl5enemy1, rc.lvl6enemy1}) {
            if (!rival.exists() || !rival.activeInHierarchy()) continue;
            if (SplineFollower* f = rival.get<SplineFollower>().get()) return &f->path;
        }
        return nullptr;
    }
    static size_t nearest(const std::vector<Vec3>& path, Vec3 p) {
        // The point ahead of the nearest one, so the rider never turns back.
        size_t best = 0;
        float bestDistance = 1e30f;
        for (size_t i = 0; i < path.size(); ++i) {
            float d = (path[i] - p).length();
            if (d < bestDistance) bestDistance = d, best = i;
        }
        return (best + 1) % path.size();
    }
    size_t next_ = size_t(-1);
};

}  // namespace

bool tap(World& w, const std::string& op, std::optional<int> arg) {
    for (Button* b : w.componentsOfType<Button>()) {
        if (!b->interactable || !b->gameObject().activeInHierarchy()) continue;
        for (const Binding& binding : b->onClick) {
            if (binding.op != op) continue;
            if (arg && (binding.args.empty() || !std::holds_alternative<int>(binding.args[0]) ||
                        std::get<int>(binding.args[0]) != *arg))
                continue;
            b->click();
            return true;
        }
    }
    return false;
}

void addRider(World& w, const std::string& scene) {
    GameObject rider = w.createObject("BuiltInRider");
    if (scene == "GamePlay")
        rider.add<CareerRider>();
    else if (scene == "StuntMode")
        rider.add<StuntRider>();
    else if (scene == "RaceMode")
        rider.add<RaceRider>();
}

}  // namespace app
