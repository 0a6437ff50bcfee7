#include "career/Nudges.h"

#include "platform/Handles.h"

void hitobjects::onCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject.compareTag("Player")) return;
    engine::Vec3 towardsUs = gameObject().position() - collision.gameObject.position();
    float length = towardsUs.length();
    // Below this the direction is noise; coincident positions give no pull at all.
    engine::Vec3 direction = length > 1e-5f ? towardsUs / length : engine::Vec3{};
    collision.gameObject.get<engine::RigidBody>()->addForce(direction * force,
                                                            engine::ForceMode::Force);
}

void hitobjects::reflect(engine::Reflector& r) {
    r.field("force", force);
}
