#pragma once
// The simulation's rays, shared with the benchmark that builds the same world on bare
// Bullet: the broadphase finds the boxes whose bounds a ray crosses, and the hit on each is
// solved exactly.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine::boxray {

/// The colliders whose bounds a ray crosses, in the broadphase's order. Bullet's own ray
/// test against a box is an iterative convex cast whose answer drifts by centimetres on
/// large boxes; every collider here is a box, so the hit itself is solved exactly.
struct RayCandidates : btBroadphaseRayCallback {
    /// Collects into `found` (emptied first; its storage is reused from ray to ray).
    RayCandidates(const btVector3& from, const btVector3& to,
                  std::vector<const btCollisionObject*>& out)
        : found(out) {
        found.clear();
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& found;
};

/// Where a ray enters an oriented box: the distance along the unit direction and the face's
/// outward normal; false when it misses within `maxDistance`. A ray starting inside meets it
/// at once, against its direction.
inline bool rayBox(const btTransform& pose, const btVector3& half, const btVector3& from,
                   const btVector3& dir, btScalar maxDistance, btScalar& distance,
                   btVector3& normal) {
    btTransform inverse = pose.inverse();
    btVector3 o = inverse * from;
    btVector3 d = inverse.getBasis() * dir;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-9)) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        btScalar a = (-half[i] - o[i]) / d[i];
        btScalar b = (half[i] - o[i]) / d[i];
        btScalar s = -1;
        if (a > b) std::swap(a, b), s = 1;
        if (a > enter) enter = a, axis = i, side = s;
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    if (leave < 0 || enter > maxDistance) return false;
    if (enter < 0 || axis < 0) {
        distance = 0;
        normal = -dir;
        return true;
    }
    btVector3 local(0, 0, 0);
    local[axis] = side;
    distance = enter;
    normal = pose.getBasis() * local;
    return true;
}
}  // namespace engine::boxray
