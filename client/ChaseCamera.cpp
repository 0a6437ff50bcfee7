#include "client/ChaseCamera.h"

#include <algorithm>
#include <cmath>

namespace client {

namespace {
constexpr float kDeg = 57.29577951f;

float wrap(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

/// Heading of the body about y: where its own +z points in the ground plane.
float headingOf(const engine::Quat& q) {
    Vec3 f = q.rotate({0, 0, 1});
    return std::atan2(f.x, f.z) * kDeg;
}
}  // namespace

CameraPose ChaseCamera::update(engine::GameObject body, const Rest& rest, float dt,
                               const SceneQuery& scene) {
    Vec3 at = body.position();
    float heading = headingOf(body.rotation());
    float speed = 0;
    if (started_ && dt > 0) {
        Vec3 moved = at - lastBody_;
        moved.y = 0;
        speed = moved.length() / dt;
        if (moved.length() > 25) started_ = false;  // placed anew (a spawn point): cut
    }
    if (!started_) {
        yaw_ = heading;
        lookAhead_ = 0;
        arm_ = 1;
    }
    lastBody_ = at;
    // Ease towards the heading; faster when far off so a sharp turn is never lost.
    float gap = wrap(heading - yaw_);
    float rate = 1 - std::exp(-dt * (3.0f + std::abs(gap) / 30.0f));
    yaw_ = wrap(yaw_ + gap * (started_ ? rate : 1));
    float ahead = std::clamp(speed * 0.3f, 0.0f, 9.0f);
    lookAhead_ += (ahead - lookAhead_) * (1 - std::exp(-dt * 2.0f));

    float rad = yaw_ / kDeg;
    Vec3 forward{std::sin(rad), 0, std::cos(rad)}, right{forward.z, 0, -forward.x};
    float pull = 1 + std::clamp(speed / 30.0f, 0.0f, 1.0f) * 0.2f;
    Vec3 pivot = at + Vec3{0, 1.3f, 0};
    Vec3 wanted =
        at + right * rest.offset.x + Vec3{0, rest.offset.y, 0} + forward * (rest.offset.z * pull);

    // The arm from the pivot over the body to where the camera wants to be, cut short by
    // anything solid in between (the body itself excepted).
    Vec3 arm = wanted - pivot;
    float length = arm.length();
    Vec3 dir = length > 1e-4f ? arm / length : Vec3{0, 0, -1};
    float free = scene.raycast(pivot, dir, length + kClearance, body);
    float reach = std::clamp((free - kClearance) / std::max(length, 1e-3f), 0.05f, 1.0f);
    // Shorten at once, lengthen gently, so the view does not pump at a corner.
    arm_ = reach < arm_ ? reach : arm_ + (reach - arm_) * (1 - std::exp(-dt * 3.0f));
    arm_ = std::min(arm_, reach);
    Vec3 position = pivot + dir * (length * arm_);
    // A slanting arm can end beside a surface it never crossed (under a roof, along a wall):
    // draw in until the lens is clear of every solid by its near plane.
    for (int i = 0; i < 40 && arm_ > 0.02f && scene.inside(position, kNearClearance); ++i) {
        arm_ = std::max(0.02f, arm_ - 0.025f);
        position = pivot + dir * (length * arm_);
    }

    Vec3 target = at + Vec3{0, 1.0f, 0} + forward * lookAhead_;
    Vec3 view = target - position;
    float flat = std::sqrt(view.x * view.x + view.z * view.z);
    float yawDeg = std::atan2(view.x, view.z) * kDeg;
    float pitchDeg = std::atan2(-view.y, std::max(flat, 1e-3f)) * kDeg;
    started_ = true;
    last_ = position;
    return {position, engine::Quat::fromEuler({pitchDeg, yawDeg, 0}), rest.fieldOfView};
}

}  // namespace client
