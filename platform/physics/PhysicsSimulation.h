#pragma once
#include <memory>

#include "platform/Physics.h"

namespace engine {

class World;

/// The rigid-body simulation behind the scene's bodies, colliders and trigger volumes.
///
/// Plugged into the world's physics step: every step it mirrors the scene into the physics
/// engine (objects active in the hierarchy with a collider; a rigid body makes them move
/// unless kinematic), applies the continuous forces added since the last step, advances
/// one fixed step, writes poses and velocities back, and reports contacts: a body that
/// starts or stops overlapping a trigger volume enters or leaves it, and a body that starts
/// touching a solid collider begins a collision with it. Contacts come from the narrow
/// phase of each step, so a volume reports what really overlaps, not what its bounding box
/// grazes.
class PhysicsSimulation final : public PhysicsQueries {
public:
    PhysicsSimulation();
    ~PhysicsSimulation() override;
    PhysicsSimulation(const PhysicsSimulation&) = delete;
    PhysicsSimulation& operator=(const PhysicsSimulation&) = delete;

    /// Installs the simulation as `world`'s physics step and its physics queries.
    void attach(World& world);
    /// One fixed step of `dt` seconds.
    void step(World& world, double dt);
    /// Forgets every body (a new launch).
    void reset();

    size_t bodyCount() const;

    bool raycast(Vec3 from, Vec3 direction, float maxDistance, GameObject ignore,
                 RayHit& hit) const override;
    void contacts(GameObject body, std::vector<BodyContact>& out) const override;
    bool inVolume(Vec3 point, float margin) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
