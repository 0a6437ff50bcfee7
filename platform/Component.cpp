/*
 * Most of these parts only keep state; the world and the physics step act on it. Sliders and
 * buttons run their bindings through the world, so a part without one notifies nobody. Forces
 * gather on the rigid body as pending sums, while impulses alter its velocity at once. The spline
 * follower turns a travelled distance into a position and heading.
 */
#include "platform/Component.h"

#include <algorithm>

#include "platform/World.h"

namespace engine {

float Slider::clamp(float v) const {
    // std::clamp needs an upper bound not below the lower one; a range of 5 to 2 is treated as 5
    // to 5.
    return std::clamp(v, min_, std::max(min_, max_));
}

void Slider::setValue(float v) {
    float next = clamp(v);
    if (next == value_) return;
    // Stored before the bindings run, so they read the new value, and one that sets the same value
    // again stops at the test above.
    value_ = next;
    if (World* w = world()) w->runBindings(onValueChanged, "Slider");
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clamp(v);
}

void Slider::setRange(float min, float max) {
    min_ = min;
    max_ = max;
    value_ = clamp(value_);
}

void Button::click() {
    if (World* w = world()) w->runBindings(onClick, "Button");
}

void Animator::setBool(std::string_view name, bool value) {
    auto it = params_.find(name);
    if (it == params_.end()) {
        if (World* w = world())
            w->fault(gameObject().name() + " animator",
                     "no parameter \"" + std::string(name) + "\"");
        return;
    }
    it->second = value;
}

bool Animator::getBool(std::string_view name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

Vec3 RigidBody::worldCenterOfMass() const {
    GameObject o = gameObject();
    if (!o.exists()) return {};
    Vec3 center;
    if (Collider* c = o.get<Collider>().get()) center = c->center;
    return o.position() + o.rotation().rotate(center);
}

void RigidBody::addForceAtPosition(Vec3 f, Vec3 point) {
    pendingForce += f;
    totalForceAdded += f;
    pendingTorque += cross(point - worldCenterOfMass(), f);
}

void RigidBody::addForce(Vec3 f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pendingForce += f;
            totalForceAdded += f;
            break;
        case ForceMode::Acceleration:
            pendingForce += f * mass;
            totalForceAdded += f * mass;
            break;
        case ForceMode::Impulse:
            // Changes the velocity at once, outside both force sums; a mass of zero or less counts
            // as 1.
            velocity += f / (mass > 0 ? mass : 1);
            break;
        case ForceMode::VelocityChange:
            velocity += f;
            break;
    }
}

float SplineFollower::length() const {
    float total = 0;
    size_t n = path.size();
    if (n < 2) return 0;
    for (size_t i = 0; i + 1 < n; ++i) total += (path[i + 1] - path[i]).length();
    if (loop) total += (path.front() - path.back()).length();
    return total;
}

Vec3 SplineFollower::pointAt(float d, Vec3* direction) const {
    if (path.empty()) return {};
    if (path.size() == 1) return path[0];
    size_t n = path.size();
    size_t segments = loop ? n : n - 1;
    float remaining = d;
    for (size_t i = 0; i < segments; ++i) {
        Vec3 a = path[i];
        Vec3 b = path[(i + 1) % n];
        float len = (b - a).length();
        // With segments of 10 and 5, d = 12 leaves 2 for the second, so t is 0.4. The last segment
        // also takes distances past the end, where t stops at 1.
        if (remaining <= len || i + 1 == segments) {
            if (direction && len > 0) *direction = (b - a) / len;
            float t = len > 0 ? std::min(remaining / len, 1.0f) : 0;
            return a + (b - a) * t;
        }
        remaining -= len;
    }
    return path.back();
}

void SplineFollower::advance(GameObject self, float scaledDt) {
    float total = length();
    if (total <= 0 || scaledDt <= 0) return;
    distance += speed * scaledDt;
    if (loop) {
        // fmod keeps the sign: a follower riding its loop backwards wraps to the end.
        distance = std::fmod(distance, total);
        // With a total of 100, a distance of -30 becomes 70.
        if (distance < 0) distance += total;
    } else {
        distance = std::clamp(distance, 0.0f, total);
    }
    // Kept when pointAt lands on a zero-length segment, which leaves the direction unwritten.
    Vec3 dir{0, 0, 1};
    Vec3 p = pointAt(distance, &dir);
    if (speed < 0) dir = -dir;  // face the way it rides
    self.setPosition(p);
    float yaw = headingOf(dir);
    self.setEulerAngles({0, yaw, 0});
}

}  // namespace engine
