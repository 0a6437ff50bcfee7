// Bikes, quad, monster truck and scooter: a static body, wheels that spin about their axle
// and a front end (fork, bars, front wheel) that turns about the steering head.
#include <cmath>

#include "client/Models.h"

namespace client {

namespace {

constexpr Colour kTyre{0.07f, 0.07f, 0.08f};
constexpr Colour kChrome{0.78f, 0.8f, 0.84f};
constexpr Colour kDarkMetal{0.22f, 0.23f, 0.26f};
constexpr Colour kSeat{0.12f, 0.1f, 0.09f};
constexpr Colour kHeadlight{1.0f, 0.97f, 0.8f};
constexpr Colour kTaillight{0.95f, 0.1f, 0.08f};

/// A paint that reads on a dark road: very dark paints get a lifted, bluish sheen.
Colour paintOf(Colour c) {
    // Green counts most towards brightness and blue least. Black gives 0 and is lifted to (0.12,
    // 0.13, 0.17), a grey of 0.1 becomes (0.22, 0.23, 0.27), while pure red reaches 0.3 and passes
    // unchanged.
    float l = 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
    if (l < 0.18f) return {c.r + 0.12f, c.g + 0.13f, c.b + 0.17f};
    return c;
}

/// A wheel about its axle at `c`, turning about x: tyre, rim, hub and spokes that show it spin.
void wheel(MeshBuilder& m, Vec3 c, float radius, float width, Colour rim) {
    m.cylinder(c + Vec3{-width / 2, 0, 0}, c + Vec3{width / 2, 0, 0}, radius, 12, kTyre);
    // The rim reaches 1 cm beyond the tyre on each side and the hub 3 cm, so their ends stand
    // clear of the wider cylinder round them; flush ends would share a plane and fight for the
    // same pixels.
    m.cylinder(c + Vec3{-width / 2 - 0.01f, 0, 0}, c + Vec3{width / 2 + 0.01f, 0, 0},
               radius * 0.62f, 10, rim);
    m.cylinder(c + Vec3{-width / 2 - 0.03f, 0, 0}, c + Vec3{width / 2 + 0.03f, 0, 0}, radius * 0.2f,
               6, kDarkMetal);
    // Three bars through the centre, pi / 3 apart, make six spokes. Each bar is 1.2 radii long, so
    // it ends at 0.6 of the radius, just inside the rim's 0.62.
    for (int i = 0; i < 3; ++i) {
        float a = 1.0471976f * float(i);
        Vec3 d{0, std::cos(a), std::sin(a)};
        Vec3 side{0, -d.z, d.y};
        for (float x : {width / 2 + 0.02f, -width / 2 - 0.02f}) {
            // The frame lays the bar's long side along `d` and its thickness along the axle.
            // Centred 2 cm out and 2 cm thick, it spans 1 to 3 cm beyond the tyre: from the rim's
            // face to the hub's end.
            m.setFrame(c + Vec3{x, 0, 0}, {1, 0, 0}, d, side);
            m.box({0, 0, 0}, {0.02f, radius * 1.2f, 0.05f}, kTyre, MeshBuilder::kAllFaces);
        }
    }
    m.resetFrame();
}

// Appends a wheel whose mesh is built in the vehicle's own space round `pivot`, not round the
// origin. The reference returned points into `out` and may dangle once another part is appended.
ModelPart& wheelPart(std::vector<ModelPart>& out, Motion motion, Vec3 pivot, float radius,
                     float width, Colour rim) {
    ModelPart& w = out.emplace_back();
    w.motion = motion;
    w.pivot = pivot;
    w.radius = radius;
    wheel(w.mesh, pivot, radius, width, rim);
    return w;
}

// The ground is y = 0 and +z is ahead, so both axles sit at height r. `m` and `f` refer into
// `out`: each mesh is finished before the next part is appended, because growth may move the
// parts.
void motorbike(Colour paint, std::vector<ModelPart>& out) {
    const float r = kWheelRadius, half = kWheelBase / 2;
    ModelPart& body = out.emplace_back();
    MeshBuilder& m = body.mesh;
    Vec3 head{0, 0.98f, 0.46f}, pivot{0, 0.5f, -0.22f};
    m.cylinder(head, pivot, 0.045f, 6, kChrome);
    m.cylinder(head, {0, 0.88f, -0.35f}, 0.04f, 6, kChrome);
    m.cylinder({0, 0.88f, -0.35f}, pivot, 0.04f, 6, kChrome);
    m.box({0, 0.45f, 0.06f}, {0.34f, 0.34f, 0.5f}, kDarkMetal);        // engine
    m.box({0, 0.62f, 0.02f}, {0.26f, 0.12f, 0.3f}, kChrome * 0.8f);    // cylinder head
    m.box({0, 0.97f, 0.18f}, {0.42f, 0.24f, 0.55f}, paint);            // tank
    m.box({0.22f, 0.68f, 0.28f}, {0.03f, 0.3f, 0.42f}, paint * 0.9f);  // side panels
    m.box({-0.22f, 0.68f, 0.28f}, {0.03f, 0.3f, 0.42f}, paint * 0.9f);
    m.box({0, 0.92f, -0.33f}, {0.32f, 0.1f, 0.6f}, kSeat);             // seat
    m.wedge(-0.15f, 0.15f, -0.9f, -0.6f, 1.02f, 0.92f, 0.82f, paint);  // tail
    m.box({0, 0.95f, -0.91f}, {0.18f, 0.07f, 0.03f}, kTaillight, MeshBuilder::kAllFaces);
    m.box({0, 0.7f, -0.98f}, {0.2f, 0.14f, 0.02f}, {0.95f, 0.92f, 0.3f});  // number plate
    // Level bars between the pivot at height 0.5 and the rear axle at height r, hence the average.
    // Their inner faces at x = 0.09 clear the rear tyre's half width of 0.08.
    for (float x : {-0.11f, 0.11f})
        m.box({x, (0.5f + r) / 2, -0.46f}, {0.04f, 0.07f, 0.5f}, kDarkMetal);
    m.cylinder({0.19f, 0.32f, 0.1f}, {0.21f, 0.38f, -0.45f}, 0.04f, 6, kChrome);  // exhaust
    m.cylinder({0.21f, 0.38f, -0.45f}, {0.22f, 0.5f, -0.92f}, 0.07f, 8, kChrome);
    m.box({0, 0.26f, 0.1f}, {0.3f, 0.05f, 0.2f}, kDarkMetal);  // sump guard

    // The front end turns about the steering head's axis, down to the front axle.
    ModelPart& front = out.emplace_back();
    front.motion = Motion::Steer;
    front.pivot = head;
    MeshBuilder& f = front.mesh;
    Vec3 axle{0, r, half};
    for (float x : {-0.1f, 0.1f})
        f.cylinder(head + Vec3{x, 0.06f, 0}, axle + Vec3{x, 0, 0}, 0.03f, 6, kChrome);
    f.box(head + Vec3{0, 0.05f, 0}, {0.28f, 0.05f, 0.1f}, kDarkMetal);
    f.cylinder(head + Vec3{-0.36f, 0.12f, -0.04f}, head + Vec3{0.36f, 0.12f, -0.04f}, 0.02f, 5,
               kDarkMetal);
    // Each grip runs from 0.323 to 0.38 out from the centre and is thicker than the bar, so it
    // swallows the bar's end at 0.36.
    for (float x : {-0.38f, 0.38f})
        f.cylinder(head + Vec3{x * 0.85f, 0.12f, -0.04f}, head + Vec3{x, 0.12f, -0.04f}, 0.032f, 5,
                   kSeat);
    f.box(head + Vec3{0, -0.07f, 0.13f}, {0.2f, 0.18f, 0.1f}, paint);  // headlight shell
    f.box(head + Vec3{0, -0.07f, 0.185f}, {0.15f, 0.12f, 0.02f}, kHeadlight,
          MeshBuilder::kAllFaces);
    f.wedge(-0.07f, 0.07f, half - 0.28f, half + 0.22f, r + 0.36f, r + 0.33f, r + 0.3f,
            paint);  // mudguard
    wheelPart(out, Motion::FrontWheel, axle, r, 0.12f, kChrome);
    wheelPart(out, Motion::RearWheel, {0, r, -half}, r, 0.16f, kChrome);
}

void scooter(Colour paint, std::vector<ModelPart>& out) {
    const float r = 0.24f, half = 0.58f;
    ModelPart& body = out.emplace_back();
    MeshBuilder& m = body.mesh;
    m.box({0, 0.3f, 0.05f}, {0.36f, 0.08f, 0.75f}, paint);             // floorboard
    m.wedge(-0.2f, 0.2f, -0.75f, -0.15f, 0.55f, 0.75f, 0.28f, paint);  // rear body
    m.box({0, 0.82f, -0.45f}, {0.32f, 0.1f, 0.55f}, kSeat);
    m.box({0, 0.74f, -0.78f}, {0.14f, 0.06f, 0.03f}, kTaillight, MeshBuilder::kAllFaces);
    m.box({0.0f, 0.62f, 0.36f}, {0.38f, 0.62f, 0.1f}, paint);  // leg shield
    ModelPart& front = out.emplace_back();
    front.motion = Motion::Steer;
    Vec3 head{0, 1.0f, 0.42f};
    front.pivot = head;
    // A single column that ends at the axle, inside the wheel. The leg shield belongs to the body,
    // so it stays put while this turns.
    front.mesh.cylinder(head, {0, r, half}, 0.04f, 6, kChrome);
    front.mesh.cylinder(head + Vec3{-0.3f, 0.02f, 0}, head + Vec3{0.3f, 0.02f, 0}, 0.025f, 5,
                        kDarkMetal);
    front.mesh.box(head + Vec3{0, 0, 0.07f}, {0.16f, 0.12f, 0.06f}, kHeadlight);
    wheelPart(out, Motion::FrontWheel, {0, r, half}, r, 0.12f, kChrome);
    wheelPart(out, Motion::RearWheel, {0, r, -half}, r, 0.13f, kChrome);
}

/// Four-wheeled vehicles: quad (open, with handlebars) and monster truck (cab on big tyres).
void fourWheeler(bool truck, Colour paint, std::vector<ModelPart>& out) {
    // `half` and `track` are distances from the centre to a wheel: the truck's wheels stand 1.9
    // apart across and 2.1 along. Body heights are offsets from r, so bigger wheels carry the body
    // higher.
    const float r = truck ? 0.62f : 0.3f, half = truck ? 1.05f : 0.62f;
    const float track = truck ? 0.95f : 0.52f, width = truck ? 0.5f : 0.24f;
    ModelPart& body = out.emplace_back();
    MeshBuilder& m = body.mesh;
    if (truck) {
        m.box({0, r + 0.35f, 0}, {1.7f, 0.45f, 2.7f}, paint);
        m.box({0, r + 0.9f, -0.2f}, {1.5f, 0.65f, 1.3f}, paint * 0.95f);
        // The cab's front face is at z = -0.2 + 1.3 / 2 = 0.45; the windscreen spans 0.45 to 0.47,
        // so it shows in front of the paint.
        m.box({0, r + 0.95f, 0.46f}, {1.4f, 0.5f, 0.02f}, {0.3f, 0.45f, 0.6f},
              MeshBuilder::kAllFaces);
        m.box({0, r + 0.3f, 1.36f}, {1.5f, 0.2f, 0.05f}, kChrome);
        for (float x : {-0.55f, 0.55f})
            m.box({x, r + 0.38f, 1.36f}, {0.22f, 0.14f, 0.03f}, kHeadlight, MeshBuilder::kAllFaces);
        for (float z : {-half, half})
            m.box({0, r, z}, {track * 2 - 0.2f, 0.12f, 0.12f}, kDarkMetal);
    } else {
        m.box({0, r + 0.2f, 0}, {0.6f, 0.3f, 1.3f}, paint);
        m.box({0, r + 0.45f, -0.25f}, {0.4f, 0.12f, 0.6f}, kSeat);
        m.box({0, r + 0.35f, 0.62f}, {1.0f, 0.08f, 0.3f}, paint * 0.85f);
        m.box({0, r + 0.35f, -0.66f}, {1.0f, 0.08f, 0.3f}, paint * 0.85f);
        m.box({0, r + 0.3f, 0.8f}, {0.2f, 0.1f, 0.04f}, kHeadlight, MeshBuilder::kAllFaces);
        for (float z : {-half, half}) m.box({0, r, z}, {track * 2, 0.06f, 0.06f}, kDarkMetal);
    }
    // Appended for the truck too, whose mesh stays empty: body, steering part and wheels then come
    // in the same order for all the vehicles here.
    ModelPart& front = out.emplace_back();
    front.motion = Motion::Steer;
    front.pivot = {0, r + 0.5f, half - 0.1f};
    if (!truck) {
        front.mesh.cylinder({0, r + 0.3f, 0.35f}, {0, r + 0.75f, 0.25f}, 0.04f, 6, kChrome);
        front.mesh.cylinder({-0.35f, r + 0.78f, 0.24f}, {0.35f, r + 0.78f, 0.24f}, 0.025f, 5,
                            kDarkMetal);
    }
    for (float x : {-track, track}) {
        wheelPart(out, Motion::FrontWheel, {x, r, half}, r, width, kChrome);
        wheelPart(out, Motion::RearWheel, {x, r, -half}, r, width, kChrome);
    }
}

}  // namespace

void buildVehicle(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out) {
    // The paint is lifted once, before the builders derive their darker shades from it. Sizes are
    // fixed in the builders; only the colour is read from `p`.
    Colour paint = paintOf(p.colour);
    switch (kind) {
        case ModelKind::Scooter:
            scooter(paint, out);
            break;
        case ModelKind::Quad:
            fourWheeler(false, paint, out);
            break;
        case ModelKind::Truck:
            fourWheeler(true, paint, out);
            break;
        default:
            motorbike(paint, out);
            break;
    }
}

}  // namespace client
