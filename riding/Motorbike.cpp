#include "riding/Motorbike.h"

#include <algorithm>
#include <cmath>

#include "platform/Handles.h"
#include "platform/Input.h"
#include "riding/Gravel.h"

using engine::GameObject;
using engine::normalized;
using engine::Quat;
using engine::RigidBody;
using engine::Vec3;

namespace {

constexpr float kGravity = 9.81f;
/// The least upward share of a surface's normal for it to count as ground (60 degrees).
constexpr float kFloor = 0.5f;

/// The standard bike: what a chassis rides with no vehicle list of its own.
const Vehicle& standardBike() {
    static const Vehicle bike = [] {
        Vehicle v;
        v.wheels = layouts::twoWheeler(1.4f, 0.32f, 0.75f, v.sag);
        return v;
    }();
    return bike;
}

/// The pull of the engine at a share of the top speed: strong from the start, peaking at a
/// quarter, and running out at the top speed (where the rev limiter would sit).
float torqueCurve(float x) {
    if (x <= 0) return 0.8f;
    if (x < 0.25f) return 0.8f + 0.8f * x;
    if (x >= 1) return 0;
    float t = (x - 0.25f) / 0.75f;
    return 1 - t * t;
}

}  // namespace

/// The chassis's pose this step, and the directions the model works in.
struct Motorbike::Frame {
    Vec3 position;
    Quat rotation;
    Vec3 forward, up, right;
    Vec3 com;             // centre of mass, world
    Vec3 local;           // centre of mass in the chassis's frame
    Vec3 down;            // where the wheels hang: the chassis's down, leaving out its lean
    Vec3 level;           // the upright the lean is measured from
    float leanAngle = 0;  // radians, positive leaning right
    float tilt = 0;       // degrees between the chassis's up and the world's
};

const Vehicle& Motorbike::ridden() const {
    for (auto it = vehicles.rbegin(); it != vehicles.rend(); ++it)
        if (it->model.exists() && it->model.activeInHierarchy() && !it->wheels.empty()) return *it;
    for (const Vehicle& v : vehicles)
        if (!v.wheels.empty()) return v;
    return standardBike();
}

void Motorbike::start() {
    note_ = gameObject().get<engine::EngineNote>();
    Handling h = Handling::of(ridden());
    topSpeed = h.topSpeed;
    acceleration = h.acceleration;
    cornering = h.cornering;
    tyreGrip = h.tyreGrip;
    braking = h.braking;
}

void Motorbike::fixedUpdate() {
    // The rider's hands: whatever holds the riding controls (a finger, a key, a script, a
    // built-in rider) drives the bike through the named axes.
    const engine::Input& input = runtime().input();
    throttle = input.axis(engine::Axis::Throttle);
    brake = input.axis(engine::Axis::Brake);
    steer = input.axis(engine::Axis::Steer);
    lean = input.axis(engine::Axis::Lean);
    RigidBody* body = gameObject().get<RigidBody>().get();
    if (!body) return;
    const Vehicle& vehicle = ridden();
    Handling h = Handling::of(vehicle);
    topSpeed = h.topSpeed;
    acceleration = h.acceleration;
    cornering = h.cornering;
    tyreGrip = h.tyreGrip;
    braking = h.braking;

    Vec3 forward = gameObject().rotation().rotate({0, 0, 1});
    Vec3 flat = normalized({forward.x, 0, forward.z}, {0, 0, 1});
    speed = dot(body->velocity, flat);
    if (engine::EngineNote* note = note_.get()) {
        note->speed = speed;
        note->throttle = throttle;
    }
    float dt = fixedDeltaTime();
    if (flashLeft_ > 0) {
        flashLeft_ -= dt;
        if (flashLeft_ <= 0 && flash.exists()) flash.setActive(false);
    }
    // Held by the level, or no simulation to ride on: the bike stands parked.
    if (body->isKinematic || !runtime().physics()) {
        // A level that takes hold of a fallen bike has it where it holds it: upright, the
        // rider back on.
        if (crashed) recover(*body, false);
        heldStill(*body);
        return;
    }
    body->freezeRotation = false;
    body->continuousCollision = true;
    body->friction = 0.3f;  // a fallen bike slides on its fairings rather than digging in
    if (crashed) {
        whileCrashed(*body, dt);
    } else if (needsRescue(*body, dt)) {
        ++rescues;
        recover(*body, true);
    } else {
        ride(*body, vehicle, h, dt);
    }
    lastVelocity_ = body->velocity;
    lastAngular_ = body->angularVelocity;
}

void Motorbike::heldStill(RigidBody& body) {
    grounded = false;
    contacts_.clear();
    perchedTime_ = 0;
    const engine::PhysicsQueries* physics = runtime().physics();
    if (!body.isKinematic || !physics) return;
    // Stopped and held: it leaves the hold at rest, whatever speed it came in with.
    speed = 0;
    body.velocity = {};
    body.angularVelocity = {};
    lastVelocity_ = {};
    lastAngular_ = {};
    // Still standing on its wheels, as far as anyone asks.
    GameObject self = gameObject();
    Quat q = self.rotation();
    Vec3 down = q.rotate({0, -1, 0});
    float mountY = q.conjugate().rotate(body.worldCenterOfMass() - self.position()).y;
    for (const Wheel& w : ridden().wheels) {
        engine::RayHit hit;
        Vec3 mount = self.position() + q.rotate({w.x, mountY, w.z});
        if (physics->raycast(mount, down, w.travel + w.radius + 0.05f, self, hit) &&
            hit.normal.y >= kFloor)
            grounded = true;
    }
}

void Motorbike::ride(RigidBody& body, const Vehicle& vehicle, const Handling& h, float dt) {
    const engine::PhysicsQueries& physics = *runtime().physics();
    GameObject self = gameObject();
    Frame f;
    f.position = self.position();
    f.rotation = self.rotation();
    f.forward = f.rotation.rotate({0, 0, 1});
    f.up = f.rotation.rotate({0, 1, 0});
    f.right = f.rotation.rotate({1, 0, 0});
    f.com = body.worldCenterOfMass();
    f.local = f.rotation.conjugate().rotate(f.com - f.position);
    // The wheels hang in the plane of the chassis's pitch: a leaning bike still stands on
    // its tyres' contact line. Upside down, they hang towards the sky and touch nothing.
    Vec3 plumb = Vec3::up() - f.forward * dot(Vec3::up(), f.forward);
    bool pitchedUpright = plumb.length() > 0.2f && dot(plumb, f.up) > 0.1f;
    f.level = pitchedUpright ? normalized(plumb, f.up) : f.up;
    f.down = -f.level;
    Vec3 levelRight = cross(f.level, f.forward);
    f.leanAngle = std::atan2(dot(f.up, levelRight), dot(f.up, f.level));
    f.tilt = engine::degrees(std::acos(std::clamp(f.up.y, -1.0f, 1.0f)));

    // The rider's hands turn the bars over a moment, not at once.
    float steerIn = std::clamp(steer, -1.0f, 1.0f);
    float ramp = dt / kSteerRamp;
    steerState_ += std::clamp(steerIn - steerState_, -ramp, ramp);

    contacts_.resize(vehicle.wheels.size());
    grounded = false;
    for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
        const Wheel& w = vehicle.wheels[i];
        Contact& c = contacts_[i];
        c.mount = f.position + f.rotation.rotate({w.x, f.local.y, w.z});
        c.load = 0;
        c.touching = physics.raycast(c.mount, f.down, w.travel + w.radius, self, c.hit);
        // A wall's face beside the wheel is no road to stand on, nor is another bike (a
        // rival's back, met from behind, is a knock, never a ramp to climb).
        if (c.touching && c.hit.normal.y < kFloor) c.touching = false;
        if (c.touching && c.hit.object.exists() && c.hit.object.get<RigidBody>().get())
            c.touching = false;
        grounded = grounded || c.touching;
    }

    runtime().physics()->contacts(gameObject(), touches_);
    if (landedBadly(body, f) || meetWalls(body, f)) {
        if (!crashed) crash(body);
        return;
    }
    if (grounded) {
        airTime_ = 0;
    } else {
        airTime_ += dt;
    }

    allDown_ = std::all_of(contacts_.begin(), contacts_.end(),
                           [](const Contact& c) { return c.touching; });
    feelKerbs(body, f, vehicle);
    suspend(body, f, vehicle, dt);
    grip(body, f, vehicle, h, dt);
    balance(body, f, vehicle, h, dt);
    weigh(vehicle, dt);

    // Where to set it back after a crash: the last place it rode on all its wheels.
    bool allDown = allDown_;
    if (allDown && f.tilt < 45) {
        haveGroundPoint_ = true;
        groundPoint_ = f.position;
        groundHeading_ = engine::headingOf(f.forward);
    } else if (!haveGroundPoint_) {
        haveGroundPoint_ = true;
        groundPoint_ = f.position;
        groundHeading_ = engine::headingOf(f.forward);
    }
}

void Motorbike::suspend(RigidBody& body, const Frame& f, const Vehicle& v, float dt) {
    (void)dt;
    float share = body.mass / float(std::max<size_t>(1, v.wheels.size()));
    float stiffness = share * kGravity / std::max(0.02f, v.sag);
    float damping = 2 * 0.45f * std::sqrt(stiffness * share);
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        Contact& c = contacts_[i];
        if (!c.touching) continue;
        const Wheel& w = v.wheels[i];
        float compression = w.travel + w.radius - c.hit.distance;
        Vec3 pointVelocity = body.velocity + cross(body.angularVelocity, c.mount - f.com);
        float closing = dot(pointVelocity, f.down);
        // Shocks damp the rebound harder than the bump, so a landing does not bounce.
        float force = stiffness * compression + damping * closing * (closing < 0 ? 2.0f : 1.0f);
        // The bump stop: the last fifth of the travel stiffens sharply.
        float stop = w.travel * 0.8f;
        if (compression > stop) force += stiffness * 8 * (compression - stop);
        force = std::max(0.0f, force);
        c.load = force;
        body.addForceAtPosition(f.level * force, c.mount);
    }
}

void Motorbike::grip(RigidBody& body, const Frame& f, const Vehicle& v, const Handling& h,
                     float dt) {
    if (!grounded) return;
    float throttleIn = std::clamp(throttle, 0.0f, 1.0f);
    float brakeIn = std::clamp(brake, 0.0f, 1.0f);

    // Reverse comes only from a fresh press of the brake at a standstill; holding it
    // from riding stops the bike and keeps it stopped.
    bool freshPress = brakeIn > 0 && !brakeHeld_;
    brakeHeld_ = brakeIn > 0;
    if (brakeIn <= 0) reversing_ = false;
    if (freshPress && std::abs(speed) < 0.5f) reversing_ = true;

    // Steering: the front wheel's angle that turns the bike at the vehicle's cornering
    // acceleration at full lock, never more than the fork turns.
    float wheelbase = 0;
    float frontZ = -1e9f, rearZ = 1e9f;
    for (const Wheel& w : v.wheels) frontZ = std::max(frontZ, w.z), rearZ = std::min(rearZ, w.z);
    wheelbase = std::max(0.3f, frontZ - rearZ);
    float v2 = std::max(speed * speed, 1.0f);
    float maxAngle = engine::radians(32.0f);
    // A vehicle that stays flat steers its wheels as far as its cornering allows.
    float flatAngle = std::min(maxAngle, std::atan(wheelbase * h.cornering / v2)) * steerState_;
    // A bike steers by its lean: the front wheel takes the angle whose turn balances the lean
    // the rider has taken (a turn rate of g tan(lean) / v); at walking pace the bars steer it
    // directly, blending into the lean by 5 m/s.
    float leanSteer = std::atan(wheelbase * kGravity * std::tan(f.leanAngle) / v2);
    float direct = std::clamp((std::abs(speed) - 2) / 3, 0.0f, 1.0f);
    float leaning = (1 - direct) * steerState_ * maxAngle + direct * leanSteer;
    float leans = std::clamp(v.lean, 0.0f, 1.0f);
    float angle = std::clamp(leans * leaning + (1 - leans) * flatAngle, -maxAngle, maxAngle);

    size_t driven = 0, touching = 0;
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        if (!contacts_[i].touching) continue;
        ++touching;
        if (v.wheels[i].driven) ++driven;
    }
    if (touching == 0) return;
    float share = body.mass / float(v.wheels.size());
    float x = speed / std::max(1.0f, h.topSpeed);

    // The longitudinal pull the rider asks for, in newtons for the whole vehicle.
    float pull = 0;     // forward drive (negative reverses)
    float stop = 0;     // braking, against the motion
    bool hold = false;  // at rest: the brake (or the rider's foot) keeps it there
    if (reversing_) {
        if (speed > -kReverseSpeed) pull = -brakeIn * body.mass * 3 * (1 + speed / kReverseSpeed);
        if (throttleIn > 0) stop = throttleIn * body.mass * h.braking;
    } else {
        if (speed > -0.5f) {
            pull = throttleIn * body.mass * h.acceleration * torqueCurve(x);
        } else {
            stop = throttleIn * body.mass * h.braking;
        }
        stop = std::max(stop, brakeIn * body.mass * h.braking);
        hold = (brakeIn > 0 || throttleIn <= 0) && std::abs(speed) < 0.5f;
        // Off the throttle the engine holds the bike back, fading out at walking pace.
        if (speed > 0.5f)
            pull -= (1 - throttleIn) * (1 - brakeIn) * body.mass * kEngineBraking *
                    std::min(1.0f, speed / 3);
    }

    // Braking hard while leaned over asks the tyres for more than they have.
    float leanBrake = 1 - kLeanBrakeCost * brakeIn * std::abs(std::sin(f.leanAngle));
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        Contact& c = contacts_[i];
        if (!c.touching) continue;
        const Wheel& w = v.wheels[i];
        Vec3 n = c.hit.normal;
        Vec3 heading = f.forward;
        if (w.steered)
            heading = Quat::fromAxisAngle(f.level, engine::degrees(angle)).rotate(f.forward);
        Vec3 along = normalized(heading - n * dot(heading, n), f.forward);
        Vec3 across = cross(n, along);
        Vec3 pointVelocity = body.velocity + cross(body.angularVelocity, c.mount - f.com);
        float vAlong = dot(pointVelocity, along);
        float vAcross = dot(pointVelocity, across);

        float longitudinal = 0;
        if (w.driven && driven > 0) longitudinal += pull / float(driven);
        float brakeShare = stop / float(touching);
        float stopping = std::min(brakeShare, std::abs(vAlong) * share / dt);
        longitudinal -= std::copysign(stopping, vAlong);
        if (hold) longitudinal = -vAlong * share / dt;
        longitudinal -= 0.015f * c.load * (vAlong > 0 ? 1.0f : (vAlong < 0 ? -1.0f : 0.0f));
        // Loose ground holds a rolling wheel back the more the faster it turns.
        if (const Gravel* gravel =
                c.hit.object.exists() ? c.hit.object.get<Gravel>().get() : nullptr)
            longitudinal -= gravel->drag * vAlong * share;

        // Sideways the tyre takes back a share of the slip each step; firmer tyres more.
        // Less of it while the brake asks for grip at a lean.
        float relax = (0.35f + 0.35f * std::clamp(v.grip, 0.0f, 1.0f)) * leanBrake;
        float lateral = -vAcross * share / dt * relax;

        // Both share one friction circle.
        float limit = h.tyreGrip * c.load * leanBrake;
        float total = std::sqrt(longitudinal * longitudinal + lateral * lateral);
        if (total > limit && total > 0) {
            longitudinal *= limit / total;
            lateral *= limit / total;
        }
        // The tyre forces act at the mount, level with the centre of mass, so they turn
        // and slow the bike without tipping it: the lean is the balance's to give.
        body.addForceAtPosition(along * longitudinal + across * lateral, c.mount);
    }
}

void Motorbike::balance(RigidBody& body, const Frame& f, const Vehicle& v, const Handling& h,
                        float dt) {
    Vec3 w = body.angularVelocity;
    // The rider leans first, as far as the bars ask, into the turn the lean will make: at
    // most the vehicle's cornering, and never tighter than a few metres' radius.
    float leans = std::clamp(v.lean, 0.0f, 1.0f);
    float lateral = std::min(h.cornering, speed * speed / kTightestTurn);
    float wanted = leans * steerState_ * std::atan(lateral / kGravity) * (speed < 0 ? -1.0f : 1.0f);
    float limit = engine::radians(kMaxLean);
    wanted = std::clamp(wanted, -limit, limit);
    if (std::abs(speed) < 1) wanted = 0;
    // On its wheels the rider balances the lean; in the air the bike keeps the roll it
    // left the ground with.
    if (grounded) {
        // Leaning right turns the chassis the negative way about its forward axis.
        float rollRate = std::clamp(-(wanted - f.leanAngle) * kRollGain, -kRollRate, kRollRate);
        w += f.forward * (rollRate - dot(w, f.forward));
    }
    // In the air the rider pitches the bike: leaning forward drops the nose.
    float pitchIn = grounded ? 0 : std::clamp(lean, -1.0f, 1.0f);
    float pitch = dot(w, f.right);
    if (pitchIn != 0) {
        pitch += std::clamp(pitchIn * 3.0f - pitch, -8 * dt, 8 * dt);
    } else if (!allDown_) {
        // The spinning wheels' gyroscopic stiffness resists pitching: off its springs the
        // bike holds the attitude it has (the kick of a ramp's lip or a bounce dies away).
        pitch *= std::exp(-4 * dt);
    }
    w += f.right * (pitch - dot(w, f.right));
    body.angularVelocity = w;
}

void Motorbike::feelKerbs(RigidBody& body, const Frame& f, const Vehicle& v) {
    const engine::PhysicsQueries& physics = *runtime().physics();
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        Contact& c = contacts_[i];
        bool was = c.wasTouching;
        float before = c.lastHeight;
        c.wasTouching = c.touching;
        c.lastHeight = c.hit.point.y;
        if (!v.wheels[i].steered || !c.touching || !was) continue;
        // A step up or down under the front wheel: a kerb's edge.
        float step = c.hit.point.y - before;
        if (std::abs(step) < 0.04f || std::abs(step) > 0.3f) continue;
        Vec3 way = normalized({body.velocity.x, 0, body.velocity.z}, {});
        if (way.length() < 0.5f) continue;
        // Its face, level with its foot, in front of the wheel climbing it or behind the one
        // leaving it.
        float sense = step > 0 ? 1.0f : -1.0f;
        Vec3 foot{c.hit.point.x, std::min(before, c.hit.point.y) + 0.03f, c.hit.point.z};
        engine::RayHit face;
        if (!physics.raycast(foot - way * sense, way * sense, 2, gameObject(), face)) continue;
        Vec3 n = normalized({face.normal.x, 0, face.normal.z}, {});
        if (n.length() < 0.5f) continue;
        float shallow = 1 - std::abs(dot(way, n));
        Vec3 along = normalized(way - n * dot(way, n), way);
        Vec3 nose = normalized({f.forward.x, 0, f.forward.z}, way);
        float side = cross(nose, along).y >= 0 ? 1.0f : -1.0f;
        float size = std::min(1.0f, std::abs(step) / 0.12f);
        // The front wheel is turned along the kerb: the bike's heading and path with it.
        Quat turn = Quat::fromAxisAngle(Vec3::up(), side * kKerbNudge * shallow * size);
        gameObject().setRotation(turn * f.rotation);
        body.velocity = turn.rotate(body.velocity);
    }
}

void Motorbike::weigh(const Vehicle& vehicle, float dt) {
    // The bike's weight moving on its springs: braking dives the front, the throttle squats
    // the rear, drawn on the ridden model (the chassis keeps its own attitude, so the weight
    // shift never costs grip the riding model does not already account for).
    float accel = (speed - lastSpeed_) / std::max(dt, 1e-4f);
    lastSpeed_ = speed;
    float target = grounded ? std::clamp(-accel / kGravity * kDivePerG, -kDivePerG, kDivePerG) : 0;
    dive += (target - dive) * std::min(1.0f, dt * 8);
    if (vehicle.model.exists()) vehicle.model.setLocalRotation(Quat::fromEuler({dive, 0, 0}));
}

/// The most a knock from a rival changes the bike's rate of turn, radians a second.
constexpr float kMostKnock = 1.0f;

bool Motorbike::meetWalls(RigidBody& body, const Frame& f) {
    Vec3 flatVelocity{lastVelocity_.x, 0, lastVelocity_.z};
    float flatSpeed = flatVelocity.length();
    Vec3 push;  // the walls' faces, summed
    bool wall = false, knock = false;
    for (const engine::BodyContact& t : touches_) {
        if (t.normal.y >= kFloor) continue;  // ground under the chassis
        // A rival's bike or a thrown rider is a knock, not a wall.
        if (t.other.exists() && t.other.get<RigidBody>().get()) {
            knock = true;
            continue;
        }
        Vec3 n = normalized({t.normal.x, 0, t.normal.z}, {});
        if (n.length() < 0.5f) continue;
        wall = true;
        // A hard, square hit throws the rider off.
        float into = -dot(flatVelocity, n);
        if (into > kHardHit && into > 0.5f * flatSpeed) return true;
        push += n;
    }
    if (!wall && !knock) return false;
    // No wall lifts the bike, pitches it or rolls it: the contact only takes away the
    // motion into it.
    float rise = std::max(lastVelocity_.y, 0.0f);
    if (body.velocity.y > rise + 0.2f) body.velocity.y = rise;
    Vec3 w = body.angularVelocity;
    w += f.right * (dot(lastAngular_, f.right) - dot(w, f.right));
    w += f.forward * (dot(lastAngular_, f.forward) - dot(w, f.forward));
    // Nor does a knock from a rival spin it round: riding into one's back, the bike is held
    // to its pace and turned aside a little, no more.
    if (knock) {
        float before = dot(lastAngular_, f.level), now = dot(w, f.level);
        float kick = std::clamp(now - before, -kMostKnock, kMostKnock);
        w += f.level * (before + kick - now);
    }
    if (!wall) {
        body.angularVelocity = w;
        return false;
    }
    // A glancing contact turns the bike along the wall, so it slides on rather than sticks.
    Vec3 n = normalized(push, {});
    Vec3 nose = normalized({f.forward.x, 0, f.forward.z}, {0, 0, 1});
    float facing = -dot(nose, n);
    if (n.length() > 0.5f && facing > 0.02f && facing < 0.7f && std::abs(speed) > 2) {
        Vec3 along = normalized(nose + n * facing, nose);
        float side = cross(nose, along).y > 0 ? 1.0f : -1.0f;
        if (speed < 0) side = -side;
        float rate = std::min(3.0f, 8 * facing) * side;
        float yaw = dot(w, f.level);
        if (yaw * side < rate * side) w += f.level * (rate - yaw);
    }
    body.angularVelocity = w;
    return false;
}

bool Motorbike::landedBadly(const RigidBody& body, const Frame& f) {
    // Wheels meeting a surface far off their line.
    for (const Contact& c : contacts_) {
        if (!c.touching) continue;
        float off = engine::degrees(std::acos(std::clamp(dot(f.up, c.hit.normal), -1.0f, 1.0f)));
        if (off > kCrashAngle) return true;
    }
    // The chassis itself striking a floor while far off its wheels, or on its head.
    for (const engine::BodyContact& t : touches_) {
        if (t.normal.y < kFloor) continue;  // a wall or a rival beside: a knock, not a fall
        float off = engine::degrees(std::acos(std::clamp(dot(f.up, t.normal), -1.0f, 1.0f)));
        if (off > kCrashAngle) return true;
    }
    // Lying on its side, whatever it lies on.
    tippedTime_ = f.tilt > kCrashAngle ? tippedTime_ + fixedDeltaTime() : 0;
    (void)body;
    return tippedTime_ > 1;
}

void Motorbike::reflect(engine::Reflector& r) {
    r.field("throttle", throttle);
    r.field("brake", brake);
    r.field("steer", steer);
    r.field("lean", lean);
    r.field("speed", speed);
    r.field("grounded", grounded);
    r.field("crashed", crashed);
    r.field("dive", dive);
    r.field("recoveries", recoveries);
    r.field("rescues", rescues);
    r.field("floor", floor);
    r.field("endPanels", endPanels);
    r.field("flash", flash);
    r.field("vehicles", vehicles);
    r.field("rider", rider);
    r.field("topSpeed", topSpeed);
    r.field("acceleration", acceleration);
    r.field("cornering", cornering);
    r.field("tyreGrip", tyreGrip);
    r.field("braking", braking);
}
