// The town: blocks of buildings with windows, doors and roofs on a pavement with kerbs,
// street lamps and trees; streets with markings; grass; barrels and the finish flag.
#include <algorithm>
#include <cmath>

#include "client/Models.h"

namespace client {

namespace {

constexpr Colour kPavement{0.62f, 0.6f, 0.57f};
constexpr Colour kKerbStone{0.82f, 0.8f, 0.76f};
constexpr Colour kGlass{0.2f, 0.3f, 0.42f};
constexpr Colour kLitGlass{0.95f, 0.85f, 0.55f};
constexpr Colour kDoor{0.3f, 0.18f, 0.1f};
constexpr Colour kRoof{0.32f, 0.3f, 0.3f};
constexpr Colour kPole{0.25f, 0.27f, 0.3f};
constexpr Colour kLamp{1.0f, 0.95f, 0.75f};
constexpr Colour kTrunk{0.4f, 0.27f, 0.15f};
constexpr Colour kLeaves{0.2f, 0.5f, 0.2f};
constexpr Colour kMarking{0.95f, 0.95f, 0.9f};

/// Windows (and a door on the ground floor) on one wall facing `out` (unit, horizontal).
/// Windows and a door on a wall, flat on a plane just in front of it (into `glass`), and the
/// door's awning standing out from it (into `m`).
void facade(MeshBuilder& glass, MeshBuilder& m, Vec3 centre, Vec3 out, float width, float height,
            float bottom, uint32_t seed, bool door) {
    Vec3 along{out.z, 0, -out.x};  // to the right, looking at the wall
    int columns = std::max(1, int(width / 4.0f));
    int floors = std::max(1, int(height / 3.6f));
    float colStep = width / float(columns);
    for (int f = 0; f < floors; ++f) {
        for (int c = 0; c < columns; ++c) {
            float u = -width / 2 + colStep * (float(c) + 0.5f);
            float y = bottom + 3.6f * float(f) + 1.2f;
            if (y + 1.6f > bottom + height - 0.4f) continue;
            bool isDoor = door && f == 0 && c == columns / 2;
            float w = isDoor ? 1.8f : 1.5f, h = isDoor ? 2.4f : 1.7f;
            if (isDoor) y = bottom;
            Vec3 p = centre + out * 0.07f + along * u;
            Colour pane = isDoor                                      ? kDoor
                          : ((seed >> ((f * 7 + c) % 29)) & 13) == 13 ? kLitGlass
                                                                      : kGlass;
            Vec3 a = p + along * (-w / 2) + Vec3{0, y, 0}, b = p + along * (w / 2) + Vec3{0, y, 0};
            glass.quad(a, b, b + Vec3{0, h, 0}, a + Vec3{0, h, 0}, pane);
            if (isDoor) {
                // An awning over the door.
                m.box(p + out * 0.5f + Vec3{0, y + h + 0.15f, 0},
                      Vec3{std::abs(along.x) * 2.6f + std::abs(out.x), 0.15f,
                           std::abs(along.z) * 2.6f + std::abs(out.z)},
                      {0.75f, 0.2f, 0.15f});
            }
        }
    }
}

void lamp(MeshBuilder& m, Vec3 at, Vec3 toRoad) {
    m.cylinder(at, at + Vec3{0, 6, 0}, 0.09f, 5, kPole, false);
    m.cylinder(at + Vec3{0, 6, 0}, at + Vec3{0, 6, 0} + toRoad * 1.4f, 0.06f, 4, kPole, false);
    m.box(at + Vec3{0, 5.85f, 0} + toRoad * 1.5f, {0.5f, 0.18f, 0.5f}, kLamp,
          MeshBuilder::kAllFaces);
}

void tree(MeshBuilder& m, Vec3 at, float scale) {
    m.cylinder(at, at + Vec3{0, 2.2f * scale, 0}, 0.16f * scale, 5, kTrunk, false);
    m.ball(at + Vec3{0, 3.2f * scale, 0}, Vec3{1.5f, 1.7f, 1.5f} * scale, kLeaves, 3, 6);
}

/// A town block: buildings of varied heights filling the footprint, on a pavement apron with
/// kerbs, lamps and trees facing the streets round it.
void block(const ModelParams& p, std::vector<ModelPart>& out) {
    // Two by two buildings when the block is large, each its own height and tint.
    const int n = p.size.x > 50 ? 2 : 1;
    // The parts are filled together: a building and the windows of its four walls each, and
    // the lamps and trees along each of the four kerbs.
    out.reserve(out.size() + 5 + size_t(n * n) * 5);
    ModelPart& part = out.emplace_back();
    part.piece = true;
    MeshBuilder& m = part.mesh;
    // Lamps, trees, awnings and the windows: detail that a distant block does without.
    constexpr float kDetailDistance = 240;
    float w = p.size.x, h = p.size.y, d = p.size.z, ground = -h / 2;
    const Vec3 sides[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    // The lamps and trees along each kerb, and the awnings over the doors on that side: each
    // kerb's a piece of its own (from the street the kerbs on the block's far sides lie
    // behind its buildings).
    MeshBuilder* kerbs[4];
    for (MeshBuilder*& kerb : kerbs) {
        ModelPart& part = out.emplace_back();
        part.piece = true;
        part.detailDistance = kDetailDistance;
        kerb = &part.mesh;
    }
    uint32_t seed = hashOf(p.worldPosition, 7);
    const float apron = 6;
    // The pavement stops just inside the kerbs' outer faces: coplanar, the two would fight
    // for the same pixels.
    m.box({0, ground + 0.08f, 0}, {w + apron * 2 - 0.04f, 0.16f, d + apron * 2 - 0.04f}, kPavement);
    for (float s : {-1.0f, 1.0f}) {
        m.box({0, ground + 0.1f, s * (d / 2 + apron - 0.2f)}, {w + apron * 2, 0.2f, 0.4f},
              kKerbStone);
        m.box({s * (w / 2 + apron - 0.2f), ground + 0.1f, 0}, {0.4f, 0.2f, d + apron * 2},
              kKerbStone);
    }
    float bw = w / float(n), bd = d / float(n);
    float heights[2][2] = {{h, h}, {h, h}};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != 0 || j != 0) {
                uint32_t hs = seed >> (i * 2 + j * 4);
                heights[i][j] = h * (0.62f + 0.38f * float(hs % 7) / 6.0f);
            }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Each building a part of its own, seen or hidden by itself, and a solid box
            // that hides what stands behind it.
            ModelPart& house = out.emplace_back();
            house.piece = true;
            MeshBuilder& b = house.mesh;
            uint32_t hs = seed >> (i * 2 + j * 4);
            float bh = heights[i][j];
            float tint = 0.85f + 0.3f * float((hs >> 3) % 5) / 4.0f;
            Colour wall{std::min(1.0f, p.colour.r * tint), std::min(1.0f, p.colour.g * tint),
                        std::min(1.0f, p.colour.b * tint * 0.95f)};
            Vec3 c{-w / 2 + bw * (float(i) + 0.5f), ground + bh / 2,
                   -d / 2 + bd * (float(j) + 0.5f)};
            b.box(c, {bw, bh, bd}, wall, MeshBuilder::kTop);
            struct Face {
                Vec3 out;
                float along, depth;
                int ni, nj;  // the neighbour across this wall, if it is in the block
            };
            const Face faces[4] = {{sides[0], bd, bw, i + 1, j},
                                   {sides[1], bd, bw, i - 1, j},
                                   {sides[2], bw, bd, i, j + 1},
                                   {sides[3], bw, bd, i, j - 1}};
            for (int k = 0; k < 4; ++k) {
                const Face& f = faces[k];
                bool outer = f.ni < 0 || f.ni >= n || f.nj < 0 || f.nj >= n;
                // A wall between two buildings shows only where it rises above the
                // neighbour; below that it lies inside it.
                float from = outer ? ground : ground + heights[f.ni][f.nj];
                if (from >= ground + bh) continue;
                Vec3 wallCentre{c.x + f.out.x * f.depth / 2, 0, c.z + f.out.z * f.depth / 2};
                Vec3 right = Vec3{f.out.z, 0, -f.out.x} * (f.along / 2);  // seen from outside
                Vec3 l = wallCentre - right, r = wallCentre + right;
                b.quad({r.x, from, r.z}, {r.x, ground + bh, r.z}, {l.x, ground + bh, l.z},
                       {l.x, from, l.z}, wall);
                // Windows only on the walls that face a street: each wall's a piece of its
                // own, seen or hidden by itself, and left out while the camera stands behind
                // the wall (half of them from anywhere in the street). The panes lie 7 cm
                // in front of the wall.
                if (outer) {
                    ModelPart& panes = out.emplace_back();
                    panes.piece = true;
                    panes.detailDistance = kDetailDistance;
                    panes.facing = f.out;
                    panes.facingPoint = wallCentre + f.out * 0.07f;
                    facade(panes.mesh, *kerbs[k], wallCentre, f.out, f.along - 2, bh, ground,
                           hs ^ uint32_t(f.out.x * 3 + f.out.z * 5 + 9), true);
                }
            }
            b.box(c + Vec3{0, bh / 2 + 0.3f, 0}, {bw - 0.6f, 0.6f, bd - 0.6f}, kRoof);
            b.box(c + Vec3{bw * 0.15f, bh / 2 + 1.2f, -bd * 0.1f}, {4, 1.8f, 3}, kRoof * 1.3f);
            house.solid.add(c - Vec3{bw, bh, bd} * 0.5f);
            house.solid.add(c + Vec3{bw, bh, bd} * 0.5f);
        }
    }
    // Lamps and trees along the four kerbs.
    for (int side = 0; side < 4; ++side) {
        MeshBuilder& fine = *kerbs[side];
        Vec3 out = side == 0   ? Vec3{1, 0, 0}
                   : side == 1 ? Vec3{-1, 0, 0}
                   : side == 2 ? Vec3{0, 0, 1}
                               : Vec3{0, 0, -1};
        Vec3 along{out.z, 0, -out.x};
        float length = std::abs(out.x) > 0 ? d : w;
        float reach = std::abs(out.x) > 0 ? w / 2 : d / 2;
        int count = std::max(1, int(length / 24));
        for (int k = 0; k <= count; ++k) {
            float u = -length / 2 + length * float(k) / float(count);
            Vec3 at = out * (reach + apron - 0.8f) + along * u + Vec3{0, ground + 0.16f, 0};
            if (k % 2 == 0)
                lamp(fine, at, out);
            else
                tree(fine, at - out * 2.2f, 0.9f + 0.3f * float((seed >> k) % 3) / 2);
        }
    }
}

/// A street: its road and its markings in pieces along it, each tested against the view and
/// the blocks in front by itself (a street runs across the whole town, and from anywhere on
/// it most of it lies behind the camera or behind the blocks along it).
void street(const ModelParams& p, std::vector<ModelPart>& out) {
    bool alongZ = p.size.z >= p.size.x;
    float length = alongZ ? p.size.z : p.size.x, width = alongZ ? p.size.x : p.size.z;
    Vec3 fwd = alongZ ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    Vec3 side = alongZ ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 level{0, p.size.y / 2, 0};
    // A strip from `from` to `to` along the street, `across` off its middle: the ends are
    // placed exactly where the next strip's begin, so that no crack opens between pieces.
    auto strip = [&](MeshBuilder& m, float from, float to, float across, float halfWid, Colour c) {
        Vec3 a = level + fwd * from + side * (across - halfWid),
             b = level + fwd * to + side * (across - halfWid);
        Vec3 cc = level + fwd * to + side * (across + halfWid),
             d = level + fwd * from + side * (across + halfWid);
        if (alongZ)
            m.quad(a, b, cc, d, c);
        else
            m.quad(a, d, cc, b, c);
    };
    constexpr float kPiece = 120;
    const int pieces = std::max(1, int(std::ceil(length / kPiece)));
    const float step = length / float(pieces);
    out.reserve(out.size() + size_t(pieces) * 2);  // the parts are filled together
    const size_t first = out.size();
    for (int k = 0; k < pieces; ++k) {
        auto at = [&](int i) { return i == pieces ? length / 2 : -length / 2 + step * float(i); };
        float from = at(k), to = at(k + 1);
        ModelPart& road = out.emplace_back();
        road.decal = 1;
        road.piece = true;
        strip(road.mesh, from, to, 0, width / 2, p.colour);
        ModelPart& lines = out.emplace_back();
        lines.decal = 2;
        lines.piece = true;
        for (float s : {-1.0f, 1.0f})
            strip(lines.mesh, from, to, s * (width / 2 - 0.5f), 0.1f, kMarking * 0.9f);
    }
    // The dashes down the middle, each in the piece its middle lies in.
    for (float u = -length / 2 + 3; u < length / 2 - 3; u += 9) {
        int k = std::clamp(int((u + length / 2) / step), 0, pieces - 1);
        strip(out[first + size_t(k) * 2 + 1].mesh, u - 1.6f, u + 1.6f, 0, 0.12f, kMarking);
    }
}

/// Grass in large tiles of two tones, so speed reads on open ground; in pieces of four by
/// four tiles, so that what is behind the camera or out of view is not sent to be drawn.
void ground(const ModelParams& p, std::vector<ModelPart>& out) {
    const float tile = 50;
    const int piece = 4;
    int nx = std::max(1, int(p.size.x / tile)), nz = std::max(1, int(p.size.z / tile));
    float sx = p.size.x / float(nx), sz = p.size.z / float(nz), top = p.size.y / 2;
    const float x0 = -p.size.x / 2, z0 = -p.size.z / 2;
    // The lines the checkerboard is cut along: its tiles' edges and the covered
    // rectangles' (each cell between them is wholly covered or wholly not).
    std::vector<float> xs, zs;
    for (int i = 0; i <= nx; ++i) xs.push_back(x0 + sx * float(i));
    for (int j = 0; j <= nz; ++j) zs.push_back(z0 + sz * float(j));
    for (const auto& r : p.covered) {
        for (float x : {r[0], r[2]})
            if (x > x0 && x < -x0) xs.push_back(x);
        for (float z : {r[1], r[3]})
            if (z > z0 && z < -z0) zs.push_back(z);
    }
    for (auto* v : {&xs, &zs}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    auto covered = [&](float x, float z) {
        for (const auto& r : p.covered)
            if (x > r[0] && x < r[2] && z > r[1] && z < r[3]) return true;
        return false;
    };
    // The tile a cell between two lines lies in, along x or z.
    auto tileOf = [](float a, float b, float from, float size, int count) {
        return std::clamp(int(((a + b) / 2 - from) / size), 0, count - 1);
    };
    // In pieces of `piece` by `piece` tiles, each tested against the view by itself; within
    // a tile's row, neighbouring cells not covered are one quad.
    const int px = (nx + piece - 1) / piece, pz = (nz + piece - 1) / piece;
    const size_t first = out.size();
    for (int k = 0; k < px * pz; ++k) out.emplace_back().piece = true;
    for (size_t b = 0; b + 1 < zs.size(); ++b) {
        const float za = zs[b], zb = zs[b + 1];
        const int j = tileOf(za, zb, z0, sz, nz);
        for (size_t a = 0; a + 1 < xs.size();) {
            if (covered((xs[a] + xs[a + 1]) / 2, (za + zb) / 2)) {
                ++a;
                continue;
            }
            const int i = tileOf(xs[a], xs[a + 1], x0, sx, nx);
            // Run on while the next cell is in the same tile and not covered.
            size_t e = a + 1;
            while (e + 1 < xs.size() && tileOf(xs[e], xs[e + 1], x0, sx, nx) == i &&
                   !covered((xs[e] + xs[e + 1]) / 2, (za + zb) / 2))
                ++e;
            Colour c = (i + j) % 2 ? p.colour : p.colour * 1.08f;
            out[first + size_t((i / piece) * pz + j / piece)].mesh.quad(
                {xs[a], top, za}, {xs[a], top, zb}, {xs[e], top, zb}, {xs[e], top, za}, c);
            a = e;
        }
    }
}

void barrel(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    float r = std::min(p.size.x, p.size.z) / 2, h = p.size.y / 2;
    m.cylinder({0, -h, 0}, {0, h, 0}, r, 10, p.colour);
    for (float y : {-h * 0.5f, h * 0.5f})
        m.cylinder({0, y - 0.04f, 0}, {0, y + 0.04f, 0}, r + 0.02f, 10, {0.3f, 0.3f, 0.32f}, false);
}

/// A tall pole with a chequered flag.
void flagPole(const ModelParams& p, std::vector<ModelPart>& out) {
    MeshBuilder& m = out.emplace_back().mesh;
    float h = p.size.y / 2;
    m.cylinder({0, -h, 0}, {0, h + 1, 0}, 0.1f, 6, {0.9f, 0.9f, 0.9f});
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            Colour c = (i + j) % 2 ? Colour{0.05f, 0.05f, 0.05f} : Colour{0.97f, 0.97f, 0.97f};
            m.box({-0.2f - 0.5f * float(i) - 0.25f, h + 0.8f - 0.5f * float(j), 0},
                  {0.5f, 0.5f, 0.04f}, c, MeshBuilder::kAllFaces);
        }
}

}  // namespace

void buildTown(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out) {
    switch (kind) {
        case ModelKind::Building:
            block(p, out);
            break;
        case ModelKind::Street:
            street(p, out);
            break;
        case ModelKind::Ground:
            ground(p, out);
            break;
        case ModelKind::Barrel:
            barrel(p, out);
            break;
        default:
            flagPole(p, out);
            break;
    }
}

}  // namespace client
