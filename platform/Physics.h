#pragma once
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace engine {

/// Where a ray met a solid collider or a body (trigger volumes are never hit).
struct RayHit {
    Vec3 point;
    Vec3 normal;  ///< unit, facing back along the ray
    float distance = 0;
    GameObject object;  ///< the collider's own object
};

/// One point where a body touched something in the last physics step.
struct BodyContact {
    GameObject other;  ///< the other collider's object
    Vec3 point;
    Vec3 normal;  ///< unit, from the other object towards the body
};

/// What the running simulation can be asked between its steps. The answers describe the
/// state after the last step; colliders made since then are not in it yet.
class PhysicsQueries {
public:
    virtual ~PhysicsQueries() = default;
    /// The nearest solid or body along `direction` (unit) within `maxDistance` of `from`,
    /// skipping the colliders of `ignore`; false when nothing is there.
    virtual bool raycast(Vec3 from, Vec3 direction, float maxDistance, GameObject ignore,
                         RayHit& hit) const = 0;
    /// The touching points of `body` in the last step, appended to `out` (cleared first).
    virtual void contacts(GameObject body, std::vector<BodyContact>& out) const = 0;
    /// True when `point` lies inside a trigger volume of the simulation, or within `margin`
    /// metres of one.
    virtual bool inVolume(Vec3 point, float margin) const = 0;
};

}  // namespace engine
