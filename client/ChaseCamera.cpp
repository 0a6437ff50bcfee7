#include "client/ChaseCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace client {

namespace {
/// One way the arm may swing: `rise` up as a share of the most (negative: down, as a share
/// of the way to level), `side` round, radians.
struct Swing {
    float rise, side;
};

/// Every swing the camera tries, the smallest first.
const std::vector<Swing>& swings() {
    static const std::vector<Swing> all = [] {
        std::vector<Swing> v;
        constexpr float kNominalRest = 0.4f;  // radians the arm rises at rest, about
        for (int u = -ChaseCamera::kSwingSteps; u <= ChaseCamera::kSwingSteps; ++u)
            for (int k = -ChaseCamera::kSideSteps; k <= ChaseCamera::kSideSteps; ++k) {
                float rise = float(u) / float(ChaseCamera::kSwingSteps);
                float side = ChaseCamera::kMaxSide * float(k) / float(ChaseCamera::kSideSteps);
                // Round to a side only level or half way up, as before.
                if (k != 0 && u != 0 && u != ChaseCamera::kSwingSteps / 2) continue;
                v.push_back({rise, side});
            }
        auto cost = [&](const Swing& s) {
            float up = s.rise >= 0 ? s.rise * ChaseCamera::kMaxSwing : -s.rise * kNominalRest;
            return up + 1.5f * std::abs(s.side);
        };
        std::stable_sort(v.begin(), v.end(),
                         [&](const Swing& a, const Swing& b) { return cost(a) < cost(b); });
        return v;
    }();
    return all;
}
}  // namespace

CameraPose ChaseCamera::update(engine::GameObject body, const Rest& rest, float dt,
                               const SceneQuery& scene) {
    Vec3 at = body.position();
    float heading = engine::headingOf(body.rotation());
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
        swing_ = 0;
        side_ = 0;
    }
    lastBody_ = at;
    // Ease towards the heading; faster when far off so a sharp turn is never lost.
    float gap = engine::wrapAngle(heading - yaw_);
    float rate = 1 - std::exp(-dt * (3.0f + std::abs(gap) / 30.0f));
    yaw_ = engine::wrapAngle(yaw_ + gap * (started_ ? rate : 1));
    float ahead = std::clamp(speed * 0.3f, 0.0f, 9.0f);
    lookAhead_ = engine::easeToward(lookAhead_, ahead, 2.0f, dt);

    float rad = engine::radians(yaw_);
    Vec3 forward{std::sin(rad), 0, std::cos(rad)}, right{forward.z, 0, -forward.x};
    float pull = 1 + std::clamp(speed / 30.0f, 0.0f, 1.0f) * 0.2f;
    Vec3 pivot = at + Vec3{0, 1.3f, 0};
    Vec3 wanted =
        at + right * rest.offset.x + Vec3{0, rest.offset.y, 0} + forward * (rest.offset.z * pull);

    // The arm from the pivot over the body to where the camera wants to be. Where a wall, a
    // block or an awning stands in the way the arm swings up over the rider, so the road ahead
    // stays in view, and it shortens only as far as the least arm: never into the rider's back.
    Vec3 arm = wanted - pivot;
    float length = arm.length();
    // What is drawn counts as solid too (awnings), unless the rider rides under it.
    bool drawn = !scene.inside(pivot, 0, true);
    Vec3 dir = length > 1e-4f ? arm / length : Vec3{0, 0, -1};
    float flatArm = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    float restRise = std::atan2(dir.y, std::max(flatArm, 1e-4f));
    Vec3 back = flatArm > 1e-4f ? Vec3{dir.x / flatArm, 0, dir.z / flatArm} : -forward;
    auto armAt = [&](float rise, float side) {
        Vec3 b{back.x * std::cos(side) + back.z * std::sin(side), 0,
               back.z * std::cos(side) - back.x * std::sin(side)};
        return b * std::cos(restRise + rise) + Vec3{0, std::sin(restRise + rise), 0};
    };
    auto clear = [&](float rise, float side, float& free) {
        Vec3 way = armAt(rise, side);
        free = scene.raycast(pivot, way, length + kClearance, body, drawn) - kClearance;
        return free >= length && !scene.inside(pivot + way * length, kNearClearance, drawn);
    };
    // The least swing that leaves the whole arm clear, the swings tried from the smallest:
    // up (over a wall behind), down (under a roof, as far as level), round to a side (a wall
    // beside the arm, a corner), each side step counting half as much again as a step up, so
    // that a wall beside the rider turns the view a little rather than looking straight down
    // on it; else the one that reaches furthest.
    float chosenRise = 0, chosenSide = 0, best = -1;
    for (const Swing& s : swings()) {
        float rise = s.rise >= 0 ? kMaxSwing * s.rise : restRise * s.rise;
        float free;
        bool found = clear(rise, s.side, free);
        if (found || free > best) best = free, chosenRise = rise, chosenSide = s.side;
        if (found) break;
    }
    // Swing away from an obstacle at once, back gently, so the view does not pump along a
    // wall.
    auto ease = [&](float& now, float to) {
        bool away = std::abs(to) > std::abs(now) || to * now < 0;
        now = away ? to : engine::easeToward(now, to, 2.0f, dt);
    };
    ease(swing_, chosenRise);
    ease(side_, chosenSide);
    dir = armAt(swing_, side_);
    float free = scene.raycast(pivot, dir, length + kClearance, body, drawn) - kClearance;
    // Never nearer the rider than the least arm, unless the world leaves no room for it.
    float floor = std::min({kLeastArm, length, std::max(free, 0.05f * length)});
    float reach = std::clamp(free, floor, length) / std::max(length, 1e-3f);
    // Shorten at once, lengthen gently.
    arm_ = reach < arm_ ? reach : engine::easeToward(arm_, reach, 3.0f, dt);
    arm_ = std::max(std::min(arm_, reach), floor / std::max(length, 1e-3f));
    Vec3 position = pivot + dir * (length * arm_);
    // A slanting arm can end beside a surface it never crossed (under a roof, along a wall):
    // draw in until the lens is clear of every solid by its near plane
    // (never nearer than the least arm, when the arm has that much room).
    float least = floor / std::max(length, 1e-3f);
    for (int i = 0; i < 40 && arm_ > least && scene.inside(position, kNearClearance, drawn); ++i) {
        arm_ = std::max(least, arm_ - 0.025f);
        position = pivot + dir * (length * arm_);
    }

    Vec3 target = at + Vec3{0, 1.0f, 0} + forward * lookAhead_;
    Vec3 view = target - position;
    float flat = std::sqrt(view.x * view.x + view.z * view.z);
    float yawDeg = engine::headingOf(view);
    float pitchDeg = engine::degrees(std::atan2(-view.y, std::max(flat, 1e-3f)));
    started_ = true;
    last_ = position;
    return {position, engine::Quat::fromEuler({pitchDeg, yawDeg, 0}), rest.fieldOfView};
}

}  // namespace client
