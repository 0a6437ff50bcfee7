// The rescue of a bike that left the course (fell below the floor, rode out of its area,
// sat perched off its wheels), the choice of the recovery spot it is set back at, and the
// crash that throws the rider off and the recovery after it.
#include <algorithm>
#include <cmath>

#include "platform/Handles.h"
#include "riding/Motorbike.h"

using engine::GameObject;
using engine::Quat;
using engine::RigidBody;
using engine::Vec3;

bool Motorbike::levelEnded() const {
    for (const GameObject& panel : endPanels)
        if (panel.exists() && panel.activeInHierarchy()) return true;
    return false;
}

bool Motorbike::needsRescue(const RigidBody& body, float dt) {
    if (levelEnded()) {
        perchedTime_ = 0;
        return false;
    }
    Vec3 at = gameObject().position();
    if (at.y < floor) return true;
    bool hasArea = areaMin.x <= areaMax.x && areaMin.z <= areaMax.z;
    if (hasArea && (at.x < areaMin.x || at.x > areaMax.x || at.z < areaMin.z || at.z > areaMax.z))
        return true;
    // Perched: off its wheels (as the last step found it) and neither rising nor falling.
    bool still = !grounded && std::abs(body.velocity.y) < 0.3f;
    perchedTime_ = still ? perchedTime_ + dt : 0;
    return perchedTime_ >= kPerchedAfter;
}

bool Motorbike::standsClear(Vec3 at, float heading, Vec3& ground) const {
    const engine::PhysicsQueries* physics = runtime().physics();
    if (!physics) return false;
    GameObject self = gameObject();
    float yaw = engine::radians(heading);
    Vec3 along{std::sin(yaw), 0, std::cos(yaw)};
    Vec3 across{along.z, 0, -along.x};
    constexpr float kAbove = 3, kReach = 8;
    engine::RayHit centre;
    if (!physics->raycast(at + Vec3::up() * kAbove, -Vec3::up(), kReach, self, centre))
        return false;
    if (centre.normal.y < 0.985f) return false;
    // Level ground the whole length and width of the bike: no ramp, lip or deck's edge.
    const float offsets[4][2] = {{0, 1.4f}, {0, -1.4f}, {1, 0}, {-1, 0}};
    for (const auto& o : offsets) {
        engine::RayHit hit;
        Vec3 from = centre.point + along * o[1] + across * o[0] + Vec3::up() * kAbove;
        if (!physics->raycast(from, -Vec3::up(), kReach, self, hit)) return false;
        if (hit.normal.y < 0.985f || std::abs(hit.point.y - centre.point.y) > 0.03f) return false;
    }
    // Nothing solid where the bike will stand: a barrel, a post, a wall.
    for (float height : {0.3f, 0.9f}) {
        engine::RayHit hit;
        Vec3 from = centre.point + Vec3::up() * height - along * 2;
        if (physics->raycast(from, along, 4, self, hit)) return false;
    }
    // Never where a rule's volume would take it in.
    if (physics->inVolume(centre.point + Vec3::up(), 2.5f)) return false;
    ground = centre.point;
    return true;
}

const RecoverySpot* Motorbike::spotFor(Vec3 where, Vec3 heading, Vec3& ground) const {
    // Best first: the nearest behind where it went wrong, facing its way; one ahead only when
    // the course has nothing behind.
    order_.clear();
    // A few metres back; the same spot again when the bike has not ridden on from it.
    float reach = haveSpot_ && (where - lastSpot_).length() < 3 ? -0.5f : 3;
    for (size_t i = 0; i < spots.size(); ++i) {
        const RecoverySpot& s = spots[i];
        if (s.level.exists() && !s.level.activeInHierarchy()) continue;
        float yaw = engine::radians(s.heading);
        Vec3 along{std::sin(yaw), 0, std::cos(yaw)};
        Vec3 d = where - s.position;
        float behind = d.x * along.x + d.z * along.z;
        // Metres a spot is held back by: facing away from the bike's way, and far more, lying
        // ahead of where it went wrong.
        float penalty = (behind < reach ? 1e4f : 0) + (dot(along, heading) < 0.3f ? 30 : 0);
        order_.push_back({penalty + d.length(), i});
    }
    std::sort(order_.begin(), order_.end());
    constexpr size_t kTries = 48;
    for (size_t k = 0; k < order_.size() && k < kTries; ++k) {
        const RecoverySpot& s = spots[order_[k].second];
        if (standsClear(s.position, s.heading, ground)) return &s;
    }
    return nullptr;
}

void Motorbike::crash(RigidBody& body) {
    crashed = true;
    runtime().vibrate(kCrashVibration);
    crashTime_ = 0;
    tippedTime_ = 0;
    reversing_ = false;
    grounded = false;
    for (Contact& c : contacts_) c.touching = false;
    if (!rider.exists() || thrown_.exists()) return;
    // The rider leaves the bike as a body of its own, with the bike's momentum.
    riderLocalPosition_ = rider.localPosition();
    riderLocalRotation_ = rider.localRotation();
    thrown_ = runtime().createObject("ThrownRider");
    thrown_.setPosition(rider.position() + Vec3{0, 0.3f, 0});
    thrown_.setRotation(rider.rotation());
    auto& figure = thrown_.add<RigidBody>();
    figure.mass = 75;
    figure.freezeRotation = false;
    figure.angularDrag = 0.3f;
    figure.velocity = body.velocity + Vec3{0, 2.5f, 0};
    figure.angularVelocity = gameObject().rotation().rotate({3, 0, 0});
    auto& shape = thrown_.add<engine::Collider>();
    shape.size = {0.45f, 1.2f, 0.45f};
}

void Motorbike::whileCrashed(RigidBody& body, float dt) {
    crashTime_ += dt;
    grounded = false;
    if (thrown_.exists() && rider.exists()) {
        rider.setPosition(thrown_.position());
        rider.setRotation(thrown_.rotation());
    }
    if (crashTime_ >= kRecoverAfter) recover(body, true);
}

void Motorbike::recover(RigidBody& body, bool toGroundPoint) {
    crashed = false;
    crashTime_ = 0;
    airTime_ = 0;
    perchedTime_ = 0;
    brakeHeld_ = brake > 0;  // a brake held through the crash is no fresh press
    GameObject self = gameObject();
    if (thrown_.exists()) thrown_.destroy();
    thrown_ = {};
    if (toGroundPoint) {
        Vec3 where = haveGroundPoint_ ? groundPoint_ : self.position();
        float yaw =
            engine::radians(haveGroundPoint_ ? groundHeading_ : engine::headingOf(self.rotation()));
        Vec3 ground;
        if (const RecoverySpot* spot =
                spots.empty() ? nullptr
                              : spotFor(where, {std::sin(yaw), 0, std::cos(yaw)}, ground)) {
            self.setPosition(ground + Vec3{0, 0.05f, 0});
            self.setRotation(Quat::fromEuler({0, spot->heading, 0}));
            haveGroundPoint_ = true;
            groundPoint_ = ground;
            groundHeading_ = spot->heading;
            haveSpot_ = true;
            lastSpot_ = ground;
        } else if (haveGroundPoint_) {
            self.setPosition(groundPoint_ + Vec3{0, 0.05f, 0});
            self.setRotation(Quat::fromEuler({0, groundHeading_, 0}));
        }
        ++recoveries;
        if (flash.exists()) {
            flash.setActive(true);
            flashLeft_ = kFlashTime;
        }
    } else {
        self.setRotation(Quat::fromEuler({0, engine::headingOf(self.rotation()), 0}));
    }
    body.velocity = {};
    body.angularVelocity = {};
    speed = 0;
    if (rider.exists()) {
        rider.setLocalPosition(riderLocalPosition_);
        rider.setLocalRotation(riderLocalRotation_);
    }
}
