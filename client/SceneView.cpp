/*
 * Mirrors the world's visuals as a list of entries with shared models, and works out how bodies
 * and figures appear to move. sync rebuilds the lists when the world, scene or objects change,
 * appending new model geometry to the caller's vertex and index arrays. updateBodies then derives
 * speed, lean, steering and the like from successive positions, and updateFigures finds the ground
 * under people. Both ask the SceneQuery for ground, so it should be refreshed before them.
 */
#include "client/SceneView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "client/DrawnLean.h"

namespace client {

namespace {
constexpr size_t kRoomVertices = size_t(1) << 18, kRoomIndices = size_t(1) << 19;

/// Kinds whose look depends on where they stand (varied blocks, posts down to the ground).
bool placeMatters(ModelKind k) {
    // For these the position goes into the model key, so two alike in size and colour but standing
    // apart get separate models.
    return k == ModelKind::Building || k == ModelKind::Stand || k == ModelKind::Gantry;
}
/// Whether an object stands unturned in the world (its rectangles are the world's).
bool unturned(engine::GameObject o) {
    // A quaternion with almost no x, y and z part is the identity, whichever sign its w has.
    engine::Quat q = o.rotation();
    return std::abs(q.x) + std::abs(q.y) + std::abs(q.z) < 1e-6f;
}

}  // namespace

// Climbs from the object to its nearest ancestor, itself included, that counts as moving, and
// returns its index in bodies_, or -1. A kinematic body is passed over unless it follows a spline
// or is tagged Player or Ghost. Indices stay good while bodies_ grows, where pointers would not.
int SceneView::bodyFor(engine::GameObject o) {
    for (engine::GameObject p = o; p.exists(); p = p.parent()) {
        auto rb = p.get<engine::RigidBody>();
        // A ghost is moved by its track alone, and turns its wheels as a ridden bike does.
        bool moving =
            (rb && !rb->isKinematic) || p.get<engine::SplineFollower>() || p.compareTag("Ghost");
        if (!moving && !(rb && p.compareTag("Player"))) continue;
        // Parts of one body share a single record, so its motion is worked out once a frame.
        for (size_t i = 0; i < bodies_.size(); ++i)
            if (bodies_[i].body == p) return int(i);
        BodyMotion m;
        m.body = p;
        // Height of the collider's underside from the body's origin: a centre at 0.5 and a height
        // of 1.2 give -0.1.
        if (auto c = p.get<engine::Collider>()) m.groundOffset = c->center.y - c->size.y / 2;
        bodies_.push_back(m);
        return int(bodies_.size() - 1);
    }
    return -1;
}

// Returns the index of a model that looks as this entry needs, building it on first use. New
// vertices and indices go to the end of the shared arrays, so ranges handed out earlier stay
// valid.
int SceneView::modelFor(const Entry& e, std::vector<Vertex>& geometry,
                        std::vector<uint32_t>& indices, bool& grew) {
    const engine::Visual& v = *e.visual;
    ModelParams p;
    p.size = v.size;
    p.colour = {v.color[0], v.color[1], v.color[2]};
    p.worldPosition = e.object.position();
    float coveredSum = 0;
    if (e.kind == ModelKind::Ground) {
        // An unturned ground leaves out what the streets cover (their own space is the
        // world's less the ground's place).
        if (unturned(e.object))
            for (const auto& r : streets_) {
                p.covered.push_back({r[0] - p.worldPosition.x, r[1] - p.worldPosition.z,
                                     r[2] - p.worldPosition.x, r[3] - p.worldPosition.z});
                coveredSum += r[0] + 2 * r[1] + 3 * r[2] + 5 * r[3];
            }
    }
    // Whatever changes the look must be in this key, or two different things would share one
    // model. The position is written as 0 where it does not matter, so equal objects share
    // wherever they stand; a ground with streets cut out keeps its own, as the cuts are relative
    // to it. Rounding merges near sizes: 1.001 and 1.004 both read 1.00.
    char key[320];
    std::snprintf(key, sizeof key,
                  "%d|%s|%.2f,%.2f,%.2f|%.3f,%.3f,%.3f,%.2f|%.1f,%.1f,%.1f|%zu,%.1f", int(e.kind),
                  v.model.c_str(), p.size.x, p.size.y, p.size.z, p.colour.r, p.colour.g, p.colour.b,
                  v.color[3], placeMatters(e.kind) || !p.covered.empty() ? p.worldPosition.x : 0.0f,
                  placeMatters(e.kind) || !p.covered.empty() ? p.worldPosition.y : 0.0f,
                  placeMatters(e.kind) || !p.covered.empty() ? p.worldPosition.z : 0.0f,
                  p.covered.size(), coveredSum);
    auto found = modelIndex_.find(key);
    if (found != modelIndex_.end()) return found->second;
    if (e.kind == ModelKind::Landmark) {
        // "landmark:NAME": the name picks the building.
        const char* names[] = {"fountain", "market", "stadium", "bridge",   "museum", "bank",
                               "townhall", "square", "harbour", "hospital", "clinic"};
        // Nine is the length of "landmark:", so "landmark:stadium" leaves "stadium" and picks
        // variant 2. The order of `names` is therefore the numbering buildModel receives; a name
        // not listed leaves the default variant.
        std::string_view n = std::string_view(v.model).substr(9);
        for (int i = 0; i < int(std::size(names)); ++i)
            if (n == names[i]) p.variant = i;
    }
    std::vector<ModelPart> parts = buildModel(e.kind, p);
    Model m;
    m.rim = ridesBody(e.kind) || e.kind == ModelKind::Person;
    for (ModelPart& part : parts) {
        if (part.mesh.vertices.empty()) continue;
        PartRange r;
        r.first = int(indices.size());
        r.count = int(part.mesh.indices.size());
        r.motion = part.motion;
        r.pivot = part.pivot;
        r.radius = part.radius;
        // A nearly opaque visual, alpha 0.99 or more, stays in the opaque kind unless the part
        // itself is translucent.
        r.translucent = part.translucent || v.color[3] < 0.99f;
        r.water = part.water;
        r.decal = part.decal;
        r.detailDistance = part.detailDistance;
        r.facing = part.facing;
        r.facingPoint = part.facingPoint;
        r.piece = part.piece;
        r.bounds = part.mesh.bounds;
        // The visual's alpha is baked into the vertices: 255 at an alpha of 0.5 becomes 127. That
        // is why alpha is part of the key.
        if (r.translucent && v.color[3] < 0.99f)
            for (Vertex& vx : part.mesh.vertices) vx.a = uint8_t(float(vx.a) * v.color[3]);
        // A part's indices count from its own first vertex; in the shared array they must be
        // shifted by what is already there, so 3 becomes 103 after 100 vertices.
        uint32_t base = uint32_t(geometry.size());
        geometry.insert(geometry.end(), part.mesh.vertices.begin(), part.mesh.vertices.end());
        for (uint32_t i : part.mesh.indices) indices.push_back(base + i);
        m.bounds.add(part.mesh.bounds);
        if (!part.solid.empty()) m.solids.push_back(part.solid);
        m.parts.push_back(r);
        grew = true;
    }
    // Recorded even when no part had vertices, so an empty model is not built again for the next
    // entry.
    models_.push_back(std::move(m));
    modelIndex_.emplace(key, int(models_.size() - 1));
    return int(models_.size() - 1);
}

// Returns true when the geometry arrays were added to or cleared, and false when the lists were
// still current or could be rebuilt from models already held.
bool SceneView::sync(engine::World& world, std::vector<Vertex>& geometry,
                     std::vector<uint32_t>& indices) {
    // Another world (a playback in place of the game) is another scene, whatever its name.
    bool stale = world.id() != seenWorld_ || world.objectCount() != seenObjects_ ||
                 world.activeSceneName() != seenScene_;
    if (!stale)
        for (const Entry& e : entries_)
            if (!e.object.exists()) {
                stale = true;
                break;
            }
    if (!stale) return false;
    // Compared before the seen values are overwritten below. Within the same scene the models stay
    // and only the lists are rebuilt, so objects that come and go do not grow the geometry when
    // their look is known.
    if (world.activeSceneName() != seenScene_ || world.id() != seenWorld_) {
        // Another scene: its models replace the last one's, so memory stays one scene's worth.
        models_.clear();
        modelIndex_.clear();
        geometry.clear();
        indices.clear();
        grewOnSwitch_ = true;
    }
    seenObjects_ = world.objectCount();
    seenWorld_ = world.id();
    seenScene_ = world.activeSceneName();
    entries_.clear();
    // Cleared together with entries_, whose `body` fields are indices into it. Motion starts
    // afresh after this, with the first update only taking positions.
    bodies_.clear();
    cameras_.clear();
    for (engine::Camera* c : world.componentsOfType<engine::Camera>())
        cameras_.push_back(c->gameObject());
    player_ = {};
    // A switch counts as a change even if the new scene adds no geometry, since the arrays were
    // emptied.
    bool grew = grewOnSwitch_;
    grewOnSwitch_ = false;
    // Room for a whole town at once: the pages are only touched as they fill, and the
    // geometry is not copied over and over as it grows.
    geometry.reserve(kRoomVertices);
    indices.reserve(kRoomIndices);
    // The streets first: the ground leaves out what they cover. Kept a third of a metre
    // inside their edges, so that no crack can open along them.
    constexpr float kInside = 0.3f;
    streets_.clear();
    for (engine::Visual* v : world.componentsOfType<engine::Visual>()) {
        if (modelKindOf(v->model, int(v->shape)) != ModelKind::Street) continue;
        engine::GameObject o = v->gameObject();
        if (!unturned(o)) continue;
        Vec3 at = o.position();
        // A street 10 wide covers 4.7 to each side of its middle; one no more than 0.6 wide or
        // long covers nothing and is left out.
        float hx = v->size.x / 2 - kInside, hz = v->size.z / 2 - kInside;
        if (hx > 0 && hz > 0) streets_.push_back({at.x - hx, at.z - hz, at.x + hx, at.z + hz});
    }
    for (engine::Visual* v : world.componentsOfType<engine::Visual>()) {
        if (v->shape == engine::Visual::Shape::Rect) continue;
        Entry e;
        e.object = v->gameObject();
        e.visual = v;
        e.kind = modelKindOf(v->model, int(v->shape));
        if (e.kind == ModelKind::None) continue;
        e.model = modelFor(e, geometry, indices, grew);
        if (ridesBody(e.kind)) e.body = bodyFor(e.object);
        if (e.kind == ModelKind::Person) e.animator = e.object.get<engine::Animator>().get();
        entries_.push_back(e);
    }
    // Runs after the entries, because bodies_ is filled only by bodyFor: a player is found here
    // only if some entry's model rides its body.
    for (BodyMotion& b : bodies_)
        if (b.body.compareTag("Player")) player_ = b.body;
    return grew;
}

void SceneView::updateBodies(float dt, const SceneQuery& scene) {
    for (BodyMotion& b : bodies_) {
        if (!b.body.exists()) continue;
        Vec3 at = b.body.position();
        float heading = engine::headingOf(b.body.rotation());
        // First sight, a standing clock or a jump of over 25 units, such as a respawn, only resets
        // the reference point. Dividing by a zero `dt`, or reading the jump as speed, would throw
        // off everything derived below.
        if (!b.seen || dt <= 0 || (at - b.lastPosition).length() > 25) {
            b.lastPosition = at;
            b.lastHeading = heading;
            b.seen = true;
            continue;
        }
        Vec3 moved = at - b.lastPosition;
        float rad = engine::radians(heading);
        // The part of the movement along the heading, negative in reverse. Heading 0 faces +z and
        // 90 faces +x, so at 90 only moved.x counts.
        float along = moved.x * std::sin(rad) + moved.z * std::cos(rad);
        float speed = along / dt;
        // Uses the previous frame's speed, so it has to come before b.speed is set.
        b.accel = engine::easeToward(b.accel, (speed - b.speed) / dt, 6, dt);
        b.speed = speed;
        b.turnRate =
            engine::easeToward(b.turnRate, engine::wrapAngle(heading - b.lastHeading) / dt, 8, dt);
        // The remainder after whole turns keeps the angle small, so it does not lose precision
        // over a long ride.
        b.wheelTurn = std::fmod(b.wheelTurn + along / kWheelRadius, float(engine::kTau));
        b.lean = engine::easeToward(b.lean, drawnLean(b.body.rotation(), speed, b.turnRate), 6, dt);
        // Turning per unit of distance: 30 degrees a second at a speed of 10 is 0.52 / 10 = 0.052,
        // a circle of radius about 19. Near standstill it is taken as 0, since dividing by a tiny
        // speed would swing the bars wildly.
        float curvature = std::abs(speed) > 0.5f ? engine::radians(b.turnRate) / speed : 0;
        // The front wheel angle that makes a two-wheeled vehicle of this wheelbase follow that
        // curve, held to 30 degrees either way.
        b.steer = engine::easeToward(
            b.steer, std::clamp(engine::degrees(std::atan(curvature * kWheelBase)), -30.0f, 30.0f),
            10, dt);
        Vec3 base = at + b.body.rotation().rotate({0, b.groundOffset, 0});
        // The ray starts 0.5 above the underside, so ground slightly higher than it is still met,
        // and reaches 0.7 below. The body's own boxes are ignored, or the ray could start inside
        // them. Finding nothing gives a very low height, which reads as airborne.
        float below = scene.groundBelow(base + Vec3{0, 0.5f, 0}, 1.2f, -1e9f, b.body);
        b.airborne = below < base.y - 0.4f;
        b.lastPosition = at;
        b.lastHeading = heading;
    }
}

void SceneView::updateFigures(float dt, const SceneQuery& scene) {
    for (Entry& e : entries_) {
        if (e.kind != ModelKind::Person || !e.object.activeInHierarchy()) continue;
        Vec3 at = e.object.position();
        // The ground is looked up again only after a move of over a centimetre from where it was
        // last found, so people standing still cost no raycast; slow drift adds up until it passes
        // the limit.
        if ((at - e.groundedFrom).length() > 0.01f) {
            e.groundedFrom = at;
            float centreToFeet = e.visual->size.y / 2;
            // Searched from 1 above the figure's position to 2.5 below it; with nothing there, the
            // feet are put half its height below the centre.
            e.groundedAt = {
                at.x, scene.groundBelow(at + Vec3{0, 1.0f, 0}, 3.5f, at.y - centreToFeet), at.z};
            e.walked = 0;
        }
        // Either parameter name will do, and each is read only after hasParameter confirms that
        // the animator has it.
        bool walking =
            e.animator && e.animator->hasParameter("Walk") && e.animator->getBool("Walk");
        walking = walking || (e.animator && e.animator->hasParameter("Walking") &&
                              e.animator->getBool("Walking"));
        // Seconds of walking since the figure's position last changed: a move sets it to 0 above
        // before this frame's time is added.
        e.walked = walking ? e.walked + dt : 0;
    }
}

}  // namespace client
