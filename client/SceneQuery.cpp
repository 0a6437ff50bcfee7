/*
 * Holds the scene's solid colliders as oriented boxes and answers ray, point and ground queries
 * against them. refresh must run first and again whenever objects move: the list of colliders is
 * kept between calls, but the boxes are rebuilt on each one. The queries read only those boxes,
 * and groundBelow is a raycast straight down.
 */
#include "client/SceneQuery.h"

#include <cmath>

namespace client {

namespace {
constexpr float kAwningOut = 1.05f;
constexpr float kAwningTop = 3.6f;  // above the building's foot
}  // namespace

void SceneQuery::refresh(engine::World& world) {
    // Another world (a playback in place of the game) is another scene, whatever its name.
    bool stale = world.id() != seenWorld_ || world.objectCount() != seenObjects_ ||
                 world.activeSceneName() != seenScene_;
    // Catches a swap that leaves the object count unchanged, one gone and another come.
    for (engine::Collider* c : colliders_)
        if (!stale && !c->gameObject().exists()) stale = true;
    if (stale) {
        colliders_ = world.componentsOfType<engine::Collider>();
        seenObjects_ = world.objectCount();
        seenWorld_ = world.id();
        seenScene_ = world.activeSceneName();
        boxes_.reserve(2 * colliders_.size());  // room for the drawn bands too
    }
    boxes_.clear();
    for (engine::Collider* c : colliders_) {
        if (c->isTrigger) continue;
        engine::GameObject o = c->gameObject();
        if (!o.activeInHierarchy()) continue;
        // A free body (a rider thrown in a crash) tumbles past; the camera does not dodge it.
        if (const engine::RigidBody* rb = o.get<engine::RigidBody>().get(); rb && !rb->isKinematic)
            continue;
        engine::Quat q = o.rotation();
        Box b;
        b.axis[0] = q.rotate({1, 0, 0});
        b.axis[1] = q.rotate({0, 1, 0});
        b.axis[2] = q.rotate({0, 0, 1});
        // The collider's centre is an offset in the object's own space, so it turns with the
        // object.
        b.centre = o.position() + q.rotate(c->center);
        b.half = c->size * 0.5f;
        b.object = o.serial();
        boxes_.push_back(b);
        // A building's door awnings stand out a metre from its walls, over the ground floor.
        if (const engine::Visual* v = o.get<engine::Visual>().get(); v && v->model == "building") {
            // The band keeps the building's foot: with a half height of 10 and the centre at 10,
            // its half height is 1.8 and its centre drops by 8.2 to 1.8, so it spans 0 to 3.6.
            Box band = b;
            band.half = {b.half.x + kAwningOut, kAwningTop / 2, b.half.z + kAwningOut};
            band.centre = b.centre - b.axis[1] * (b.half.y - kAwningTop / 2);
            band.drawnOnly = true;
            boxes_.push_back(band);
        }
    }
}

// Climbs from the box's object through its parents, so ignoring a body ignores its children's
// boxes, but ignoring a child leaves its parent's box in.
bool SceneQuery::ignored(const Box& b, engine::GameObject ignore) const {
    if (!ignore.exists()) return false;
    for (engine::GameObject o(b.object); o.exists(); o = o.parent())
        if (o == ignore) return true;
    return false;
}

float SceneQuery::raycast(Vec3 from, Vec3 dir, float maxDistance, engine::GameObject ignore,
                          bool drawn) const {
    float best = maxDistance;
    for (const Box& b : boxes_) {
        // Slab test in the box's own frame.
        Vec3 d = from - b.centre;
        // [t0, t1] is the stretch of ray still inside every slab tested. Starting at 0 means a ray
        // that begins inside a box returns 0; ending at `best` rules out boxes beyond the nearest
        // hit so far.
        float t0 = 0, t1 = best;
        bool miss = false;
        if (b.drawnOnly && !drawn) continue;
        const float half[3] = {b.half.x, b.half.y, b.half.z};
        for (int i = 0; i < 3 && !miss; ++i) {
            float o = engine::dot(d, b.axis[i]), v = engine::dot(dir, b.axis[i]);
            // Parallel to this pair of faces: the ray is between them for its whole length or not
            // at all, and dividing by `v` would blow up.
            if (std::abs(v) < 1e-8f) {
                if (std::abs(o) > half[i]) miss = true;
                continue;
            }
            // Where the ray crosses the two faces: with half 1, o = -5 and v = 1 it enters at 4
            // and leaves at 6. A negative `v` gives them in the other order, hence the swap.
            float a = (-half[i] - o) / v, c = (half[i] - o) / v;
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            if (t0 > t1) miss = true;
        }
        // The walk up the parents comes last, so it is made only for boxes that would be the new
        // nearest.
        if (!miss && t0 < best && !ignored(b, ignore)) best = t0;
    }
    return best;
}

// The margin is added along each axis, so the grown box keeps square corners. A point exactly on
// the grown surface counts as outside.
bool SceneQuery::inside(Vec3 p, float margin, bool drawn) const {
    for (const Box& b : boxes_) {
        Vec3 d = p - b.centre;
        if (b.drawnOnly && !drawn) continue;
        if (std::abs(engine::dot(d, b.axis[0])) < b.half.x + margin &&
            std::abs(engine::dot(d, b.axis[1])) < b.half.y + margin &&
            std::abs(engine::dot(d, b.axis[2])) < b.half.z + margin)
            return true;
    }
    return false;
}

float SceneQuery::groundBelow(Vec3 p, float depth, float fallback,
                              engine::GameObject ignore) const {
    // A result equal to `depth` means nothing was hit. From a height of 5 a hit at 2 gives 3; a
    // start inside a box gives its own height.
    float t = raycast(p, {0, -1, 0}, depth, ignore);
    return t < depth ? p.y - t : fallback;
}

}  // namespace client
