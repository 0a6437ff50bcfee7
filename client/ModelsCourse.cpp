// Stunt courses and race tracks: striped ramps, decks with hazard bands, the sea, the finish
// wall, race roads with kerbs and barriers, grandstands, the start gantry; mission beacons.
#include <algorithm>
#include <cmath>

#include "client/Models.h"

namespace client {

namespace {

constexpr Colour kWhite{0.96f, 0.96f, 0.94f};
constexpr Colour kBlack{0.06f, 0.06f, 0.07f};
constexpr Colour kHazard{0.98f, 0.8f, 0.08f};
constexpr Colour kKerbRed{0.88f, 0.12f, 0.1f};
constexpr Colour kBarrier{0.75f, 0.77f, 0.8f};
constexpr Colour kAsphalt{0.22f, 0.22f, 0.24f};

/// A flat strip on top of a box from z0 to z1 across [x0, x1] at height y.
void topStrip(MeshBuilder& m, float x0, float x1, float z0, float z1, float y, Colour c) {
    // The corners run so that the strip faces up as long as x0 < x1 and z0 < z1; swapping either
    // pair turns it over.
    m.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, c);
}

// Draws the box without the face of bit 4; ramp and deck then cover the top with their own
// coloured strips.
void sides(MeshBuilder& m, Vec3 size, Colour c) {
    m.box({0, 0, 0}, size, c, MeshBuilder::kAllFaces & ~4u);
}

// Builds the ramp as a level box in its own space; nothing here tilts it.
void ramp(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    sides(m, s, p.colour * 0.7f);
    float step = 1.5f, top = s.y / 2 + 0.005f;
    // Whole bands only, stretched to fill the length: 10 long gives 6 bands of about 1.67. The
    // minimum of one keeps a ramp shorter than 1.5 from dividing by zero.
    int n = std::max(1, int(s.z / step));
    float dz = s.z / float(n);
    for (int i = 0; i < n; ++i) {
        float z0 = -s.z / 2 + dz * float(i);
        topStrip(m, -s.x / 2, s.x / 2, z0, z0 + dz, top, i % 2 ? kWhite : p.colour);
    }
    // Side rails in hazard colours so the ramp's edge reads from afar.
    for (float x : {-s.x / 2, s.x / 2}) m.box({x, top + 0.15f, 0}, {0.25f, 0.3f, s.z}, kHazard);
}

void deck(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    sides(m, s, p.colour * 0.75f);
    // Capping the band at a sixth of the length means both ends together take at most a third: 30
    // long gives bands of 2, 6 long gives bands of 1. The plain middle strip therefore never turns
    // inside out.
    float top = s.y / 2, band = std::min(2.0f, s.z / 6);
    topStrip(m, -s.x / 2, s.x / 2, -s.z / 2 + band, s.z / 2 - band, top, p.colour);
    // Hazard stripes at both ends: where a gap or a jump begins.
    for (float z0 : {-s.z / 2, s.z / 2 - band}) {
        int n = 8;
        float w = s.x / float(n);
        for (int i = 0; i < n; ++i)
            topStrip(m, -s.x / 2 + w * float(i), -s.x / 2 + w * float(i + 1), z0, z0 + band, top,
                     i % 2 ? kBlack : kHazard);
    }
    // Both lines start 0.3 in from the edge, just where the kerbs below end, and lie 0.01 above
    // the middle strip so the two surfaces don't fight in depth.
    for (float x : {-s.x / 2 + 0.3f, s.x / 2 - 0.5f})
        topStrip(m, x, x + 0.2f, -s.z / 2 + band, s.z / 2 - band, top + 0.01f, kWhite);
    // Low kerbs along the edges.
    for (float x : {-s.x / 2 + 0.15f, s.x / 2 - 0.15f})
        m.box({x, top + 0.12f, 0}, {0.3f, 0.24f, s.z - 0.2f}, {0.85f, 0.3f, 0.2f});
}

/// The sea: a wide grid whose vertices the waves move, far past the course on every side.
void sea(const ModelParams& p, std::vector<ModelPart>& out) {
    ModelPart& part = out.emplace_back();
    part.water = true;
    float top = p.size.y / 2;
    // Width is raised to at least 640, while length gains 640 on top of its own, 320 beyond each
    // end.
    float sx = std::max(p.size.x, 640.0f), sz = p.size.z + 640;
    const float cell = 12;
    // Whole cells only, laid from the negative edge. A size of 200 by 200 gives 53 by 70 cells, or
    // 3710 quads, so a smaller cell quickly makes the mesh heavy.
    int nx = int(sx / cell), nz = int(sz / cell);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            float x0 = -sx / 2 + cell * float(i), z0 = -sz / 2 + cell * float(j);
            part.mesh.quad({x0, top, z0}, {x0, top, z0 + cell}, {x0 + cell, top, z0 + cell},
                           {x0 + cell, top, z0}, p.colour);
        }
}

/// The stunt finish: a chequered wall between tall posts, with a banner above.
void finish(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    int cols = 12, rows = 5;
    float cw = s.x / float(cols), ch = s.y / float(rows);
    // Faces 1 and 2 are left out of each block, as neighbours hide them within a row and the
    // posts, whose inner sides stand exactly at the wall's ends, close it off.
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
            m.box({-s.x / 2 + cw * (float(i) + 0.5f), -s.y / 2 + ch * (float(j) + 0.5f), 0},
                  {cw, ch, s.z}, (i + j) % 2 ? kBlack : kWhite,
                  MeshBuilder::kAllFaces & ~(1u | 2u));
    // The posts are a fixed 10 tall from the wall's foot, while the banner's height follows the
    // wall. For a wall 5 tall the posts end 7.5 above its centre and the banner spans 5.3 to 6.9;
    // beyond a height of 7.2 the banner would clear the posts.
    for (float x : {-s.x / 2 - 0.4f, s.x / 2 + 0.4f}) {
        for (int k = 0; k < 5; ++k)
            m.box({x, -s.y / 2 + 1.0f + 2.0f * float(k), 0}, {0.8f, 2.0f, 0.8f},
                  k % 2 ? kWhite : kKerbRed);
    }
    m.box({0, s.y / 2 + 3.6f, 0}, {s.x + 1.6f, 1.6f, 0.5f}, kKerbRed);
    // Affects what is added from here on, so the lamps must come after the wall, posts and banner
    // that stay unlit.
    m.setEmissive(true);
    for (int k = 0; k < 6; ++k)
        m.box({-s.x / 2 + s.x * (float(k) + 0.5f) / 6, s.y / 2 + 3.6f, -0.3f}, {0.9f, 0.7f, 0.1f},
              kHazard, MeshBuilder::kAllFaces);
    for (int k = 0; k < 6; ++k)
        m.box({-s.x / 2 + s.x * (float(k) + 0.5f) / 6, s.y / 2 + 3.6f, 0.3f}, {0.9f, 0.7f, 0.1f},
              kHazard, MeshBuilder::kAllFaces);
}

/// A race road along its local z: asphalt, edge lines and red-and-white kerbs.
void track(const ModelParams& p, std::vector<ModelPart>& out) {
    Vec3 s = p.size;
    float top = s.y / 2;
    ModelPart& road = out.emplace_back();
    road.decal = 1;
    topStrip(road.mesh, -s.x / 2, s.x / 2, -s.z / 2, s.z / 2, top, p.colour);
    // Adding this part may move the vector's storage and leave `road` dangling, so the road has to
    // be finished first. Both parts lie at the same height; the decal number alone puts the lines
    // on top.
    ModelPart& lines = out.emplace_back();
    lines.decal = 2;
    float kerbLen = 2;
    for (float side : {-1.0f, 1.0f}) {
        float x0 = side < 0 ? -s.x / 2 : s.x / 2 - 0.8f;
        // The last block is cut to the road's end: a length of 7 gives blocks of 2, 2, 2 and 1.
        // The 0.01 margin stops rounding in the running sum from adding a sliver.
        for (float z = -s.z / 2; z < s.z / 2 - 0.01f; z += kerbLen)
            topStrip(lines.mesh, x0, x0 + 0.8f, z, std::min(z + kerbLen, s.z / 2), top,
                     int((z + s.z / 2) / kerbLen) % 2 ? kWhite : kKerbRed);
        // Mirrored by hand, since topStrip needs the smaller x first: either way the line lies 1.0
        // to 1.2 in from the edge, 0.2 clear of the kerb.
        float xl = side < 0 ? -s.x / 2 + 1.0f : s.x / 2 - 1.2f;
        topStrip(lines.mesh, xl, xl + 0.2f, -s.z / 2, s.z / 2, top, kWhite);
    }
}

void corner(const ModelParams& p, std::vector<ModelPart>& out) {
    Vec3 s = p.size;
    float top = s.y / 2;
    ModelPart& base = out.emplace_back();
    // One layer above the road's asphalt, so the corner covers it where they overlap; the kerbs go
    // one higher still.
    base.decal = 2;
    topStrip(base.mesh, -s.x / 2, s.x / 2, -s.z / 2, s.z / 2, top, kAsphalt);
    ModelPart& kerb = out.emplace_back();
    kerb.decal = 3;
    // A side of 12 gives 7 blocks of about 1.71, rather than 1.6 with a remainder.
    int n = int(s.x / 1.6f);
    float w = s.x / float(n);
    for (int i = 0; i < n; ++i) {
        Colour c = i % 2 ? kWhite : kKerbRed;
        float a = -s.x / 2 + w * float(i);
        topStrip(kerb.mesh, a, a + w, -s.z / 2, -s.z / 2 + 0.8f, top, c);
        topStrip(kerb.mesh, a, a + w, s.z / 2 - 0.8f, s.z / 2, top, c);
        // These two sides reuse offsets measured along x as z positions, so the kerb fits the edge
        // only when the corner is square.
        topStrip(kerb.mesh, -s.x / 2, -s.x / 2 + 0.8f, a, a + w, top, c);
        topStrip(kerb.mesh, s.x / 2 - 0.8f, s.x / 2, a, a + w, top, c);
    }
}

/// A grandstand whose seats rise away from the road (the road lies along local -x).
void stand(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    int steps = 5;
    // The 1.5 held back is headroom over the top step: a stand 6.5 high has steps at 1, 2, 3, 4
    // and 5, and needs more than 1.5 to have any rise.
    float depth = s.x / float(steps), rise = (s.y - 1.5f) / float(steps);
    // Seeding from the world position gives stands in different places different crowds, and the
    // same stand the same crowd at each build.
    uint32_t seed = hashOf(p.worldPosition, 3);
    const Colour crowd[5] = {{0.9f, 0.2f, 0.2f},
                             {0.2f, 0.4f, 0.9f},
                             {0.95f, 0.85f, 0.2f},
                             {0.95f, 0.95f, 0.95f},
                             {0.2f, 0.7f, 0.3f}};
    for (int i = 0; i < steps; ++i) {
        float h = rise * float(i + 1);
        float x = -s.x / 2 + depth * (float(i) + 0.5f);
        m.box({x, -s.y / 2 + h / 2, 0}, {depth, h, s.z}, i % 2 ? p.colour : p.colour * 0.85f);
        for (float z = -s.z / 2 + 0.5f; z < s.z / 2; z += 0.9f) {
            uint32_t k = hashOf({x, h, z}, seed);
            // Leaves about one seat in four empty. The colour comes from the same number modulo 5,
            // which shares no factor with 4, so dropping these seats doesn't remove a colour from
            // the crowd.
            if (k % 4 == 0) continue;
            m.box({x, -s.y / 2 + h + 0.35f, z}, {0.4f, 0.7f, 0.45f}, crowd[k % 5]);
        }
    }
    m.box({s.x / 2 - 0.2f, 0, 0}, {0.4f, s.y, s.z}, p.colour * 0.7f);
    m.box({0, s.y / 2 + 0.3f, 0}, {s.x + 1, 0.3f, s.z + 1}, {0.85f, 0.85f, 0.88f},
          MeshBuilder::kAllFaces);
    // The poles stand 0.3 in front of the lowest step, still under the roof, which overhangs by
    // 0.5.
    for (float z : {-s.z / 2, s.z / 2}) m.box({-s.x / 2 - 0.3f, 0, z}, {0.2f, s.y, 0.2f}, kBarrier);
}

/// The start/finish gantry: a beam with a chequered banner and start lights on two posts.
void gantry(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    // World height 0 seen from the beam's own space, taken as the ground the posts reach down to.
    // With the beam at 6 and 1 tall, they run from -6 to 0.5: 6.5 high, centred at -2.75.
    float groundY = -p.worldPosition.y;
    for (float x : {-s.x / 2, s.x / 2})
        m.box({x, (groundY + s.y / 2) / 2, 0}, {0.6f, s.y / 2 - groundY, 0.6f}, kBarrier);
    m.box({0, 0, 0}, s, {0.2f, 0.2f, 0.25f});
    // A beam 10 wide gets 12 columns of about 0.83; the two rows hang 1.6 below it.
    int cols = int(s.x / 0.8f);
    float cw = s.x / float(cols);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < 2; ++j)
            m.box({-s.x / 2 + cw * (float(i) + 0.5f), -s.y / 2 - 0.4f - 0.8f * float(j), 0},
                  {cw, 0.8f, 0.1f}, (i + j) % 2 ? kBlack : kWhite, MeshBuilder::kAllFaces);
    m.setEmissive(true);
    for (int i = 0; i < 5; ++i)
        m.box({-2.0f + float(i), s.y / 2 + 0.3f, 0}, {0.5f, 0.5f, 0.5f},
              i < 3 ? kKerbRed : Colour{0.2f, 0.95f, 0.3f}, MeshBuilder::kAllFaces);
}

void startLine(const ModelParams& p, std::vector<ModelPart>& out) {
    ModelPart& part = out.emplace_back();
    // Above the road and its edge lines, which use layers 1 and 2.
    part.decal = 3;
    Vec3 s = p.size;
    int cols = int(s.x / 0.75f);
    float cw = s.x / float(cols), rh = s.z / 2;
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < 2; ++j)
            topStrip(part.mesh, -s.x / 2 + cw * float(i), -s.x / 2 + cw * float(i + 1),
                     -s.z / 2 + rh * float(j), -s.z / 2 + rh * float(j + 1), s.y / 2,
                     (i + j) % 2 ? kBlack : kWhite);
}

/// A column of light over a ring on the ground: where the mission wants the rider now.
void beacon(const ModelParams& p, std::vector<ModelPart>& out) {
    ModelPart& part = out.emplace_back();
    part.translucent = true;
    MeshBuilder& m = part.mesh;
    m.setEmissive(true);
    // The base is lifted 0.05 off the bottom to keep the ring clear of the ground. The ring is 0.6
    // wide, so the smaller side must be over about 1.34 for its inner radius to stay positive.
    float r = std::min(p.size.x, p.size.z) * 0.45f, base = -p.size.y / 2 + 0.05f;
    const float alphas[4] = {0.5f, 0.34f, 0.2f, 0.08f};
    // Four bands of 8 stack to a column 32 high whatever the object's height, each fainter than
    // the one below. The alpha is set before the geometry it applies to.
    for (int band = 0; band < 4; ++band) {
        m.setAlpha(alphas[band]);
        float y0 = base + 8.0f * float(band), y1 = y0 + 8;
        m.cylinder({0, y0, 0}, {0, y1, 0}, r, 20, p.colour, false);
    }
    m.setAlpha(0.8f);
    const int seg = 24;
    for (int i = 0; i < seg; ++i) {
        float a0 = float(engine::kTau) * float(i) / seg,
              a1 = float(engine::kTau) * float(i + 1) / seg;
        Vec3 i0{std::cos(a0) * (r - 0.6f), base, std::sin(a0) * (r - 0.6f)},
            i1{std::cos(a1) * (r - 0.6f), base, std::sin(a1) * (r - 0.6f)};
        Vec3 o0{std::cos(a0) * r, base, std::sin(a0) * r},
            o1{std::cos(a1) * r, base, std::sin(a1) * r};
        // Inner edge first, then outer, which turns the ring's face upwards like topStrip's.
        m.quad(i0, i1, o1, o0, p.colour);
    }
}

}  // namespace

/// A corner board on two posts: white chevrons on red, pointing along local +x (`sign` 1) or
/// -x, lit so they read from far off.
void chevron(const ModelParams& p, float sign, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    // As in gantry, the ground is world height 0, but these posts stop at the board's lower edge.
    // A board at 2 and 1.2 tall gets posts from -2 to -0.6; its centre must be higher than half
    // its height or the post length turns negative.
    float groundY = -p.worldPosition.y;
    for (float x : {-s.x / 2 + 0.3f, s.x / 2 - 0.3f})
        m.box({x, (groundY - s.y / 2) / 2, 0.15f}, {0.2f, -s.y / 2 - groundY, 0.2f}, kBarrier);
    m.setEmissive(true);
    m.box({0, 0, 0}, s, kKerbRed, MeshBuilder::kAllFaces);
    // Three chevrons, each a stack of small squares in a ">".
    float cell = s.y / 6;
    for (int k = 0; k < 3; ++k) {
        float x0 = (float(k) - 1) * s.x / 3.2f;
        for (int j = -2; j <= 2; ++j) {
            // The middle row reaches furthest, 1.4 cells from x0, the next rows 0.7 and the outer
            // ones 0, which makes the point. `sign` flips only this offset, so the three chevrons
            // keep their places. The squares are 1.3 times the board's thickness and so stand out
            // on both faces.
            float x = x0 + sign * (1.0f - float(std::abs(j)) * 0.5f) * cell * 1.4f;
            m.box({x, float(j) * cell, 0}, {cell * 1.1f, cell * 1.05f, s.z * 1.3f}, kWhite,
                  MeshBuilder::kAllFaces);
        }
    }
}

void buildCourse(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out) {
    switch (kind) {
        case ModelKind::Ramp:
            ramp(p, out);
            break;
        case ModelKind::Deck:
            deck(p, out);
            break;
        case ModelKind::Sea:
            sea(p, out);
            break;
        case ModelKind::Finish:
            finish(p, out);
            break;
        case ModelKind::Track:
            track(p, out);
            break;
        case ModelKind::Corner:
            corner(p, out);
            break;
        case ModelKind::Stand:
            stand(p, out);
            break;
        case ModelKind::Gantry:
            gantry(p, out);
            break;
        case ModelKind::ChevronLeft:
            chevron(p, -1, out);
            break;
        case ModelKind::ChevronRight:
            chevron(p, 1, out);
            break;
        case ModelKind::StartLine:
            startLine(p, out);
            break;
        case ModelKind::Beacon:
            beacon(p, out);
            break;
        default:
            break;
    }
}

}  // namespace client
