/*
 * Turns the scene's objects into one sorted list of draw calls each frame and issues it through
 * OpenGL ES. A draw first syncs models and uploads rebuilt geometry, then advances bodies and
 * figures, picks a camera, and collects what passes the fog, frustum and occlusion tests. The
 * opaque world goes out first, then the sky, then translucent parts, then shadow discs and
 * particles from one streamed buffer. These steps share the Impl's state, so their order matters:
 * collecting needs the camera pose, and the sky reuses the occluders that collecting gathered. A
 * successful init must come before draw, while prepare touches no GL.
 */
#include "client/WorldRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "client/ChaseCamera.h"
#include "client/Effects.h"
#include "client/Mat4.h"
#include "client/Occlusion.h"
#include "client/Programs.h"
#include "client/SceneView.h"
#include "client/Sky.h"
#include "client/WorldShaders.h"

namespace client {

namespace {

// The far plane must stay beyond kSkyRadius, or the dome would be clipped away.
constexpr float kNear = 0.3f, kFar = 1500;
// The horizon colour is also the fog and clear colour, so distant things fade into the same tone
// the sky has low down.
const Vec3 kHorizon{0.8f, 0.87f, 0.95f};
const Vec3 kZenith{0.3f, 0.52f, 0.88f};
/// The sun stands high behind the usual chase view, so the faces the rider sees are lit.
Vec3 sunDirection() {
    Vec3 s{0.45f, 0.78f, -0.42f};
    return s / s.length();
}
// Counted in vertices, not bytes: room for 5461 separate triangles, shared by the shadow discs and
// the particles.
constexpr int kDynamicCapacity = 16384;
/// The sky lies round the camera this far off: beyond all that is drawn (nothing is past the
/// fog's end), inside the far plane whichever way the camera looks.
constexpr float kSkyRadius = 1400;
/// How much nearer each layer on a surface is drawn, as a share of its distance: enough to
/// win the depth test against the layer below out to the fog's end, too little to show
/// through anything standing on it.
constexpr float kLayerPull = 4e-4f;
// Shadow discs count as layer 4, so they win the depth test against coplanar surfaces whose decal
// number is lower.
constexpr int kShadowLayer = 4;

// Describes Vertex to the bound vertex array: position at byte 0, four signed bytes at 12, four
// unsigned bytes at 16. GL records the buffer bound to GL_ARRAY_BUFFER at the time of each pointer
// call, so the right one must be bound before this runs. The byte attributes are normalised: a
// signed 127 and an unsigned 255 both reach the shader as 1.0.
void vertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(16));
}

/// What one draw call needs; the list keeps its capacity from frame to frame.
struct DrawItem {
    // Distance from the eye to the near side of the whole entry's bounding sphere. Parts of one
    // entry share it, and it goes negative when the eye is inside the sphere.
    float key;
    int pass;  // 0 solid, 1 on the ground, 2 translucent
    int decal;
    // Points into the view's models, so the list is valid only until they are next rebuilt; draw
    // syncs before it collects.
    const PartRange* part;
    bool rim;
    Mat4 matrix;
};

// Finds the nearest ancestor that moves: one with a non-kinematic rigid body, or with any rigid
// body if it is tagged Player. The search starts at the parent, so the object's own rigid body
// doesn't count. The result is an empty object when nothing matches.
engine::GameObject movingAncestor(engine::GameObject o) {
    for (engine::GameObject p = o.parent(); p.exists(); p = p.parent()) {
        auto rb = p.get<engine::RigidBody>();
        if ((rb && !rb->isKinematic) || (rb && p.compareTag("Player"))) return p;
    }
    return {};
}

}  // namespace

/// Whether any of a convex patch of directions can show under a view-projection: not when
/// all its corners lie behind the camera or beyond one side of the screen.
bool patchInView(const Mat4& turn, const std::array<Vec3, 4>& corners) {
    // One counter for each way of being out: behind the camera, then right, left, top and bottom.
    // Only four corners out on the same side prove the patch invisible. With three off to the
    // right and one off the top it still counts as in view, which costs a needless draw but never
    // drops a visible patch.
    int out[5] = {0, 0, 0, 0, 0};
    for (Vec3 d : corners) {
        const auto& m = turn.m;
        // The matrix's translation column is left out, since the corners are directions and not
        // points.
        float x = m[0] * d.x + m[4] * d.y + m[8] * d.z, y = m[1] * d.x + m[5] * d.y + m[9] * d.z,
              w = m[3] * d.x + m[7] * d.y + m[11] * d.z;
        out[0] += w <= 0, out[1] += x > w, out[2] += -x > w, out[3] += y > w, out[4] += -y > w;
    }
    for (int n : out)
        if (n == 4) return false;
    return true;
}

// Holds the GL names, the CPU copies of the geometry and everything kept from one frame to the
// next.
struct WorldRenderer::Impl {
    GLuint program = 0;
    // GL ignores a uniform set at location -1, so a uniform the linked program lacks does no harm.
    GLint uViewProj = -1, uModel = -1, uCamera = -1, uSun = -1, uTime = -1, uRim = -1, uWater = -1,
          uFogColor = -1, uFog = -1, uPull = -1;
    GLuint vao = 0, vbo = 0, ibo = 0, dynVao = 0, dynVbo = 0, skyVao = 0, skyVbo = 0, skyIbo = 0;
    uint32_t domeCount = 0, sunFirst = 0, sunCount = 0;
    std::vector<SkyMesh::Piece> skyPieces;
    std::array<Vec3, 4> sunCorners;
    // `geometry` mirrors the static vertex buffer and is filled by the view's sync; `dynamic` is
    // refilled every frame and must never exceed kDynamicCapacity.
    std::vector<Vertex> geometry, dynamic;
    std::vector<uint32_t> indices;
    std::vector<DrawItem> items;
    SceneView view;
    SceneQuery query;
    ChaseCamera chase;
    Occlusion occlusion;
    Effects effects;
    // Negative until the first draw, which therefore runs with a time step of zero.
    double lastTime = -1;
    std::string lastScene;
    bool built = false;  // geometry built by prepare(), not yet in the GL buffers

    CameraPose camera(float dt);
    void collect(const Frustum& frustum, Vec3 eye, const Mat4& viewMatrix, const Mat4& projection);
    void shadows();
    Mat4 baseOf(Entry& e);
};

WorldRenderer::WorldRenderer() : impl_(std::make_unique<Impl>()) {}
WorldRenderer::~WorldRenderer() = default;

bool WorldRenderer::init(Programs& programs, std::string* error) {
    Impl& r = *impl_;
    r.program = programs.link(shaders::kWorldVs, shaders::kWorldFs, error);
    // Leaves before any buffer is made, with the reason left to the program link to report through
    // `error`.
    if (!r.program) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(r.program, n); };
    r.uViewProj = u("uViewProj"), r.uModel = u("uModel"), r.uCamera = u("uCamera");
    r.uSun = u("uSun"), r.uTime = u("uTime"), r.uRim = u("uRim"), r.uWater = u("uWater");
    r.uFogColor = u("uFogColor"), r.uFog = u("uFog"), r.uPull = u("uPull");

    // The world's buffers stay empty here; draw fills them once the view reports built geometry.
    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.vbo);
    glGenBuffers(1, &r.ibo);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
    vertexLayout();

    glGenVertexArrays(1, &r.dynVao);
    glGenBuffers(1, &r.dynVbo);
    glBindVertexArray(r.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.dynVbo);
    // Allocated once at full size, because draw only overwrites the front of it with
    // glBufferSubData.
    glBufferData(GL_ARRAY_BUFFER, kDynamicCapacity * sizeof(Vertex), nullptr, GL_DYNAMIC_DRAW);
    vertexLayout();
    r.dynamic.reserve(kDynamicCapacity);
    r.items.reserve(4096);

    SkyMesh sky = buildSky({sunDirection(), kHorizon, kZenith}, kSkyRadius);
    r.domeCount = sky.domeCount, r.sunFirst = sky.sunFirst, r.sunCount = sky.sunCount;
    r.skyPieces = sky.pieces;
    r.sunCorners = sky.sunCorners;
    glGenVertexArrays(1, &r.skyVao);
    glGenBuffers(1, &r.skyVbo);
    glGenBuffers(1, &r.skyIbo);
    glBindVertexArray(r.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sky.vertices.size() * sizeof(Vertex)),
                 sky.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array, so skyVao has to be bound at this
    // point.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sky.indices.size() * sizeof(uint32_t)),
                 sky.indices.data(), GL_STATIC_DRAW);
    vertexLayout();
    // Unbound so that a later index buffer binding can't change the sky's vertex array by
    // accident.
    glBindVertexArray(0);
    return true;
}

// Chooses the frame's camera in order of preference: a side view of a person walking to the
// player, the active scene camera of greatest depth, or a fixed pose when there is none. A scene
// camera under a moving body only supplies the resting offset and field of view for the chase
// camera; one without such an ancestor is used exactly as placed. The chase is reset in each frame
// that shows the walk or a fixed scene camera.
CameraPose WorldRenderer::Impl::camera(float dt) {
    // The walk to the bike: watched from the side of the walker's way, both in view.
    engine::GameObject player = view.player();
    for (const Entry& e : view.entries()) {
        if (e.kind != ModelKind::Person || e.walked <= 0 || !player.exists() ||
            !e.object.activeInHierarchy())
            continue;
        Vec3 bike = player.position();
        Vec3 way = bike - e.groundedAt;
        way.y = 0;
        // At least 1, so a walker standing on the bike's spot causes no division by zero.
        float length = std::max(way.length(), 1.0f);
        Vec3 along = way / length, side{along.z, 0, -along.x};
        Vec3 middle = (e.groundedAt + bike) * 0.5f + Vec3{0, 1.0f, 0};
        // The camera backs off with the gap to keep both ends in frame: 5 units apart puts it 5 +
        // 3 = 8 units to the side.
        Vec3 eye = middle + side * (5 + length * 0.6f) + Vec3{0, 1.8f, 0};
        // Kept out of the buildings like the chase camera: drawn in along the line of sight.
        Vec3 look = eye - middle;
        float reach = look.length();
        float free = query.raycast(middle, look / reach, reach, player);
        if (free < reach) eye = middle + look * ((free - ChaseCamera::kNearClearance) / reach);
        Vec3 to = middle - eye;
        float flat = std::sqrt(to.x * to.x + to.z * to.z);
        chase.reset();
        // Pitch is positive looking down: 1.8 below over a flat distance of 8 gives about 12.7
        // degrees. The floor under `flat` keeps the angle defined when the eye is straight above
        // its target.
        return {eye,
                engine::Quat::fromEuler({engine::degrees(std::atan2(-to.y, std::max(flat, 1e-3f))),
                                         engine::headingOf(to), 0}),
                50};
    }
    engine::GameObject best;
    float depth = -1e30f;
    for (engine::GameObject o : view.cameras()) {
        if (!o.exists() || !o.activeInHierarchy()) continue;
        auto c = o.get<engine::Camera>();
        // The comparison is strict, so among cameras of equal depth the first listed wins.
        if (c && c->depth > depth) {
            best = o;
            depth = c->depth;
        }
    }
    if (!best.exists()) return {{0, 20, -60}, {}, 60};
    float fov = best.get<engine::Camera>()->fieldOfView;
    engine::GameObject body = movingAncestor(best);
    if (!body.exists()) {
        chase.reset();
        return {best.position(), best.rotation(), fov};
    }
    ChaseCamera::Rest rest;
    // Brings the camera's offset into the body's own frame, so it stays the same however the body
    // is turned.
    rest.offset = body.rotation().conjugate().rotate(best.position() - body.position());
    rest.fieldOfView = fov;
    return chase.update(body, rest, dt, query);
}

// Gives the matrix that places an entry's model in the world, before any motion of its parts. Both
// passes of collect use it, so the occlusion boxes and the drawn parts agree.
Mat4 WorldRenderer::Impl::baseOf(Entry& e) {
    engine::GameObject o = e.object;
    if (ridesBody(e.kind)) {
        // Without a tracked body the object's position is taken as its middle, so the model is
        // lowered by half its height.
        if (e.body < 0)
            return Mat4::pose(o.rotation(), o.position() - Vec3{0, e.visual->size.y / 2, 0});
        const BodyMotion& b = view.bodies()[size_t(e.body)];
        engine::Quat q = b.body.rotation();
        Vec3 local = q.conjugate().rotate(o.position() - b.body.position());
        // Read from right to left: the part is set out at its place along the body, leaned about
        // the ground line, raised to the ground offset, then posed with the body. Leaning before
        // the lift keeps the line of contact in place. The local height is dropped, so models on
        // one body share a ground level.
        return Mat4::pose(q, b.body.position()) * Mat4::translation({0, b.groundOffset, 0}) *
               Mat4::rotationAbout({}, {0, 0, 1}, engine::radians(-b.lean)) *
               Mat4::translation({local.x, 0, local.z});
    }
    if (e.kind == ModelKind::Person) {
        Vec3 at = e.groundedAt;
        float heading = 0;
        engine::GameObject player = view.player();
        if (player.exists()) {
            Vec3 to = player.position() - at;
            to.y = 0;
            float d = to.length();
            heading = engine::headingOf(to);
            // Walks towards the player but stops 1.2 short. With `walked` at 2 the reach is 2.6:
            // from 10 away the figure moves 2.6, from 3 away only 1.8. The distance test avoids
            // dividing by zero.
            if (e.walked > 0 && d > 0.01f)
                at += to * (std::min(e.walked * 1.3f, std::max(d - 1.2f, 0.0f)) / d);
        }
        return Mat4::translation(at) * Mat4::rotationAbout({}, {0, 1, 0}, engine::radians(heading));
    }
    return Mat4::pose(o.rotation(), o.position());
}

// Fills `items` with the parts to draw this frame, in drawing order. A first pass gathers all
// occluders and a second tests against them, because an entry can be hidden by one that comes
// later in the list.
void WorldRenderer::Impl::collect(const Frustum& frustum, Vec3 eye, const Mat4& viewMatrix,
                                  const Mat4& projection) {
    items.clear();
    const Vec3 rake = Vec3{0, 0.93f, -0.36f};
    // A landmark stands in for the block it is placed on.
    std::array<Vec3, 16> landmarks;
    // Landmarks beyond the array's sixteen are still drawn, but hide no building.
    size_t landmarkCount = 0;
    for (const Entry& e : view.entries())
        if (e.kind == ModelKind::Landmark && landmarkCount < landmarks.size() &&
            e.object.activeInHierarchy())
            landmarks[landmarkCount++] = e.object.position();
    auto replaced = [&](const Entry& e) {
        Vec3 at = e.object.position();
        // Compared in the ground plane alone, within one unit on each axis, so differing heights
        // don't matter.
        for (size_t i = 0; i < landmarkCount; ++i)
            if (std::abs(landmarks[i].x - at.x) < 1 && std::abs(landmarks[i].z - at.z) < 1)
                return true;
        return false;
    };
    auto drawn = [&](const Entry& e) {
        return e.object.activeInHierarchy() &&
               !(e.kind == ModelKind::Building && landmarkCount > 0 && replaced(e)) &&
               !view.models()[size_t(e.model)].parts.empty();
    };
    // The blocks in view, as the solid boxes of their buildings: what stands wholly behind
    // them is not sent to be drawn.
    occlusion.begin(viewMatrix, projection, kNear);
    for (Entry& e : view.entries()) {
        const Model& model = view.models()[size_t(e.model)];
        // What isn't drawn must not occlude either, or a replaced building would blank out things
        // behind it with nothing in its place.
        if (model.solids.empty() || !drawn(e)) continue;
        Mat4 base = baseOf(e);
        Vec3 centre = base.point(model.bounds.centre());
        float radius = model.bounds.radius();
        if ((centre - eye).length() - radius > kFogEnd || !frustum.sees(centre, radius)) continue;
        for (const Bounds& solid : model.solids) occlusion.addOccluder(base, solid.min, solid.max);
    }
    for (Entry& e : view.entries()) {
        if (!drawn(e)) continue;
        const Model& model = view.models()[size_t(e.model)];
        Mat4 base = baseOf(e);
        Vec3 centre = base.point(model.bounds.centre());
        float radius = model.bounds.radius();
        // Measured to the sphere's near side, so a large model stays until all of it is past the
        // fog's end.
        float distance = (centre - eye).length() - radius;
        if (distance > kFogEnd || !frustum.sees(centre, radius)) continue;
        // What moves (bodies, people) is few and swings its parts about: always drawn.
        bool still = e.body < 0 && e.kind != ModelKind::Person;
        if (still && occlusion.hidden(base, model.bounds.min, model.bounds.max)) continue;
        const BodyMotion* body = e.body >= 0 ? &view.bodies()[size_t(e.body)] : nullptr;
        bool calling =
            e.animator && e.animator->hasParameter("Call") && e.animator->getBool("Call");
        // Swings up to 0.55 radians, about 31 degrees, each way. One full cycle takes about 0.84
        // of `walked`, or roughly 1.1 units of ground at the walking rate used in baseOf.
        float stride = std::sin(e.walked * 7.5f) * 0.55f;
        // Looked up ahead of the main loop because the front wheel turns about the steering part's
        // pivot, wherever that part stands in the list.
        Vec3 steerPivot;
        for (const PartRange& p : model.parts)
            if (p.motion == Motion::Steer) steerPivot = p.pivot;
        for (const PartRange& p : model.parts) {
            // Zero means no limit. The distance is the whole entry's, so its parts with equal
            // limits drop out together.
            if (p.detailDistance > 0 && distance > p.detailDistance) continue;
            // A part with a facing is skipped when the eye is on or behind its plane. The normal
            // is the difference of two transformed points, which cancels the translation.
            if (p.facing.x != 0 || p.facing.y != 0 || p.facing.z != 0) {
                Vec3 on = base.point(p.facingPoint),
                     normal = base.point(p.facingPoint + p.facing) - on;
                if (engine::dot(eye - on, normal) <= 0) continue;
            }
            // Parts marked as pieces get their own fog, frustum and occlusion tests; the others
            // rely on the test of the whole model.
            if (p.piece) {
                Vec3 at = base.point(p.bounds.centre());
                float reach = p.bounds.radius();
                if ((at - eye).length() - reach > kFogEnd || !frustum.sees(at, reach)) continue;
                if (still && occlusion.hidden(base, p.bounds.min, p.bounds.max)) continue;
            }
            Mat4 m = base;
            float steer = body ? engine::radians(body->steer) : 0;
            // `wheelTurn` is an angle for a wheel of kWheelRadius, so a part of half that radius
            // turns twice as far over the same ground. The lower bound guards against a zero
            // radius.
            float turn = body ? body->wheelTurn * kWheelRadius / std::max(p.radius, 0.05f) : 0;
            switch (p.motion) {
                case Motion::Steer:
                    m = base * Mat4::rotationAbout(p.pivot, rake, steer);
                    break;
                case Motion::FrontWheel:
                    // The wheel spins on its axle first and is then steered, so the axle itself
                    // follows the handlebars.
                    m = base * Mat4::rotationAbout(steerPivot, rake, steer) *
                        Mat4::rotationAbout(p.pivot, {1, 0, 0}, turn);
                    break;
                case Motion::RearWheel:
                    m = base * Mat4::rotationAbout(p.pivot, {1, 0, 0}, turn);
                    break;
                case Motion::LeftLeg:
                case Motion::RightLeg:
                    // The legs swing in opposition, and each arm goes with the opposite leg at 0.8
                    // of its swing. While calling, the right arm is held at -2.6 radians, about
                    // 149 degrees, instead.
                    m = base * Mat4::rotationAbout(p.pivot, {1, 0, 0},
                                                   p.motion == Motion::LeftLeg ? stride : -stride);
                    break;
                case Motion::LeftArm:
                    m = base * Mat4::rotationAbout(p.pivot, {1, 0, 0}, -stride * 0.8f);
                    break;
                case Motion::RightArm:
                    m = base *
                        Mat4::rotationAbout(p.pivot, {1, 0, 0}, calling ? -2.6f : stride * 0.8f);
                    break;
                default:
                    break;
            }
            // Translucency decides first, so a translucent decal goes to pass 2 and not to the
            // ground pass.
            DrawItem item{distance, 0, p.decal, &p, model.rim, m};
            if (p.translucent)
                item.pass = 2;
            else if (p.decal > 0 || p.water || isGroundLayer(e.kind))
                item.pass = 1;
            items.push_back(item);
        }
    }
    // Opaque items go nearest first, so the depth test rejects covered pixels early. On the ground
    // the highest decal comes first: it is pulled nearest, and the layers below then fail the test
    // under it. Translucent items go farthest first, as blending needs.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.pass == 1 && a.decal != b.decal) return a.decal > b.decal;
        return a.pass == 2 ? a.key > b.key : a.key < b.key;
    });
}

// Appends flat, dark discs to `dynamic`, in world coordinates, under bodies and people. Each is 14
// separate triangles, 42 vertices, and writing stops at a whole triangle when the buffer is full.
void WorldRenderer::Impl::shadows() {
    auto disc = [&](Vec3 at, float heading, float rx, float rz, float alpha) {
        const int seg = 14;
        float c = std::cos(engine::radians(heading)), s = std::sin(engine::radians(heading));
        auto point = [&](int i) {
            float a = float(engine::kTau) * float(i) / seg;
            float x = std::cos(a) * rx, z = std::sin(a) * rz;
            // Turns the ellipse so that its z radius, the longer one for bodies, lies along the
            // heading.
            return Vec3{at.x + x * c + z * s, at.y, at.z - x * s + z * c};
        };
        uint8_t a8 = uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255);
        for (int i = 0; i < seg && dynamic.size() + 3 <= size_t(kDynamicCapacity); ++i) {
            for (Vec3 p : {at, point(i + 1), point(i)})
                dynamic.push_back({p.x, p.y, p.z, 0, 127, 0, 1, 0, 0, 0, a8});
        }
    };
    for (const BodyMotion& b : view.bodies()) {
        if (!b.body.exists() || !b.body.activeInHierarchy()) continue;
        Vec3 base = b.body.position() + b.body.rotation().rotate({0, b.groundOffset, 0});
        // Starts half a unit up so that ground level with the base is still found, and leaves the
        // body itself out. The fallback of -1e9 marks no ground within reach, and then no shadow
        // is drawn.
        float ground = query.groundBelow(base + Vec3{0, 0.5f, 0}, 12, -1e9f, b.body);
        if (ground < -1e8f) continue;
        float height = std::max(0.0f, base.y - ground);
        // A higher body casts a wider, fainter shadow: at height 5 the radii are 0.8 and 1.5 and
        // the alpha 0.19, and from height 10 it is fully transparent. The small lift keeps the
        // disc off the ground's own plane.
        disc({base.x, ground + 0.02f, base.z}, engine::headingOf(b.body.rotation()),
             0.55f + height * 0.05f, 1.25f + height * 0.05f,
             0.38f * std::max(0.0f, 1 - height / 10));
    }
    for (const Entry& e : view.entries())
        if (e.kind == ModelKind::Person && e.object.activeInHierarchy())
            disc(e.groundedAt + Vec3{0, 0.02f, 0}, 0, 0.4f, 0.4f, 0.4f);
}

void WorldRenderer::prepare(engine::World& world) {
    Impl& r = *impl_;
    // The flag is only ever raised here. The sync in draw may then find nothing new, and the flag
    // is what still makes it upload.
    if (r.view.sync(world, r.geometry, r.indices)) r.built = true;
}

void WorldRenderer::draw(engine::World& world, int width, int height) {
    Impl& r = *impl_;
    // Clamped so that time running backwards gives no step and a long stall gives at most a tenth
    // of a second.
    float dt = r.lastTime < 0 ? 0 : float(std::clamp(world.scaledTime() - r.lastTime, 0.0, 0.1));
    // A new scene starts with no step, no leftover particles and a reset chase, since positions
    // don't carry over from the last one.
    if (world.activeSceneName() != r.lastScene) {
        dt = 0;
        r.lastScene = world.activeSceneName();
        r.effects.clear();
        r.chase.reset();
    }
    r.lastTime = world.scaledTime();

    // Refreshed ahead of the body, figure and camera updates, which all take this query for their
    // tests against the scene.
    r.query.refresh(world);
    // Sync stands first in the condition so that it runs every frame; the other way round, a
    // raised flag would skip it.
    if (r.view.sync(world, r.geometry, r.indices) || r.built) {
        r.built = false;
        glBindVertexArray(r.vao);
        // Binding the vertex array brings back its index buffer but not GL_ARRAY_BUFFER, which has
        // to be bound by hand.
        glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.geometry.size() * sizeof(Vertex)),
                     r.geometry.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(r.indices.size() * sizeof(uint32_t)),
                     r.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }
    r.view.updateBodies(dt, r.query);
    r.view.updateFigures(dt, r.query);
    CameraPose cam = r.camera(dt);

    float aspect = float(width) / float(std::max(height, 1));
    Mat4 projection = Mat4::perspective(cam.fieldOfView, aspect, kNear, kFar);
    Mat4 viewProj = projection * Mat4::view(cam.rotation, cam.position);
    Frustum frustum(viewProj);
    r.collect(frustum, cam.position, Mat4::view(cam.rotation, cam.position), projection);

    r.effects.update(dt, r.view, cam.position);

    glViewport(0, 0, width, height);
    glClearColor(kHorizon.x, kHorizon.y, kHorizon.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view flips z, so outward faces wind clockwise on screen
    glDisable(GL_BLEND);

    glUseProgram(r.program);
    Vec3 sun = sunDirection();
    glUniformMatrix4fv(r.uViewProj, 1, GL_FALSE, viewProj.m.data());
    glUniform3f(r.uCamera, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(r.uSun, sun.x, sun.y, sun.z);
    // Wrapped at 1000 to keep fine steps once narrowed to a float; the value jumps back to zero at
    // each wrap.
    glUniform1f(r.uTime, float(std::fmod(world.scaledTime(), 1000.0)));
    glUniform3f(r.uFogColor, kHorizon.x, kHorizon.y, kHorizon.z);
    // Start and inverse length of the fog: (distance - start) times the second value runs from 0
    // to 1 at kFogEnd.
    glUniform2f(r.uFog, kFogStart, 1.0f / (kFogEnd - kFogStart));
    glUniform1f(r.uPull, 0);
    glBindVertexArray(r.vao);

    // A point s of its distance nearer along the line of sight has the same clip x, y and w
    // over 1 - s, and its z moved by s / (1 - s) times the projection's constant depth term.
    auto pullOf = [&](int layer) {
        // Layer 1 seen from 500 units is drawn as if 0.2 nearer, layer 4 as if 0.8 nearer.
        float s = kLayerPull * float(layer);
        return s / (1 - s) * projection.m[14];
    };
    // These remember what the uniforms hold, to skip needless calls. The -1 values match no item,
    // so the first one sets them; `decal` starts at 0 because uPull was just set to that.
    int pass = -1, decal = 0, water = -1;
    float rim = -1;
    // The sky once the opaque world is drawn, so that only the pixels it leaves uncovered
    // pay for it: its own colours, unlit, unfogged, where the camera stands; the sun's patch
    // first, nearer than the dome, when it is in view.
    auto drawSky = [&] {
        Mat4 at = Mat4::translation(cam.position);
        glUniformMatrix4fv(r.uModel, 1, GL_FALSE, at.m.data());
        glUniform2f(r.uFog, 0, 0);
        // Changed through the tracking variables, so the item loop that carries on afterwards
        // knows what is now set.
        if (water != 0) glUniform1i(r.uWater, water = 0);
        if (decal != 0) glUniform1f(r.uPull, pullOf(decal = 0));
        glBindVertexArray(r.skyVao);
        if (patchInView(projection * Mat4::view(cam.rotation, {}), r.sunCorners))
            glDrawElements(GL_TRIANGLES, GLsizei(r.sunCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(r.sunFirst) * sizeof(uint32_t)));
        // The dome's pieces in view and not wholly behind what stands in front, each run of
        // them in one draw: the pixels the world covers would still be depth-tested.
        uint32_t runFirst = 0, runCount = 0;
        auto drawRun = [&] {
            if (runCount > 0)
                glDrawElements(GL_TRIANGLES, GLsizei(runCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(size_t(runFirst) * sizeof(uint32_t)));
            runCount = 0;
        };
        // Neighbouring pieces merge because their index ranges follow one another: shown, shown,
        // hidden, shown makes two draws. This relies on the pieces being listed in index order.
        for (const SkyMesh::Piece& piece : r.skyPieces) {
            bool shown =
                frustum.sees(cam.position + piece.bounds.centre(), piece.bounds.radius()) &&
                !r.occlusion.hidden(at, piece.bounds.min, piece.bounds.max);
            if (!shown) {
                drawRun();
                continue;
            }
            if (runCount == 0) runFirst = piece.first;
            runCount += piece.count;
        }
        drawRun();
        // Fog and vertex array go back to the world's, since translucent items may follow.
        glUniform2f(r.uFog, kFogStart, 1.0f / (kFogEnd - kFogStart));
        glBindVertexArray(r.vao);
    };
    bool skyDrawn = false;
    for (const DrawItem& item : r.items) {
        if (item.pass != pass) {
            // The sky has to come before blending starts and depth writes stop, so translucent
            // parts blend over it. The list is sorted by pass, so this state never needs undoing
            // within the loop.
            if (item.pass == 2 && !skyDrawn) {
                drawSky();
                skyDrawn = true;
            }
            pass = item.pass;
            if (pass == 2) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                glDisable(GL_CULL_FACE);
            }
        }
        if (item.decal != decal) {
            decal = item.decal;
            glUniform1f(r.uPull, pullOf(decal));
        }
        float wantRim = item.rim ? 0.55f : 0.0f;
        if (wantRim != rim) glUniform1f(r.uRim, rim = wantRim);
        if (int(item.part->water) != water) glUniform1i(r.uWater, water = int(item.part->water));
        glUniformMatrix4fv(r.uModel, 1, GL_FALSE, item.matrix.m.data());
        glDrawElements(GL_TRIANGLES, item.part->count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(item.part->first) * sizeof(uint32_t)));
    }
    // With no translucent item the loop never reached the sky.
    if (!skyDrawn) drawSky();

    // Shadows and particles: translucent, from the one stream buffer.
    r.dynamic.clear();
    r.shadows();
    // Marks where the shadows end and the particles begin, as the two are drawn with different
    // pulls.
    size_t shadowCount = r.dynamic.size();
    engine::Quat q = cam.rotation;
    // The camera's right and up axes let the particles be laid out facing the viewer.
    r.effects.write(r.dynamic, size_t(kDynamicCapacity), q.rotate({1, 0, 0}), q.rotate({0, 1, 0}));
    if (!r.dynamic.empty()) {
        // Set again because a frame without translucent items hasn't switched to this state.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUniform1i(r.uWater, 0);
        glUniform1f(r.uRim, 0);
        // The streamed vertices are already in world coordinates.
        Mat4 identity = Mat4::identity();
        glUniformMatrix4fv(r.uModel, 1, GL_FALSE, identity.m.data());
        glBindVertexArray(r.dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, r.dynVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(r.dynamic.size() * sizeof(Vertex)),
                        r.dynamic.data());
        glUniform1f(r.uPull, pullOf(kShadowLayer));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(shadowCount));
        glUniform1f(r.uPull, 0);
        glDrawArrays(GL_TRIANGLES, GLsizei(shadowCount), GLsizei(r.dynamic.size() - shadowCount));
    }

    // Leave the state the screen-space drawing expects.
    glBindVertexArray(0);
    // The next frame clears before it sets the mask, and glClear leaves depth untouched while
    // depth writes are off.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace client
