// The places the missions name, each recognisable by its shape and marked by a tall sign
// in its own colour with an emblem: fountain, market, stadium, old bridge, museum, bank,
// town hall, square, harbour, hospital, clinic.
#include <algorithm>
#include <cmath>

#include "client/Models.h"

namespace client {

namespace {

// Builds the whole mesh of one landmark, chosen by `p.variant` and sized by `p.size`, as a single
// part appended to `out`. The model is centred on the origin, so the ground lies at `-s.y / 2` and
// heights are counted up from there. `buildLandmark` places the shapes itself or through the
// helpers, which draw into the same builder, and finishes each variant with a sign at the same
// corner. The emissive setting is a mode of that shared builder, so whoever turns it on has to
// turn it off before the next ordinary shape.
constexpr Colour kStone{0.82f, 0.78f, 0.7f};
constexpr Colour kDarkStone{0.55f, 0.52f, 0.48f};
constexpr Colour kWater{0.25f, 0.55f, 0.85f};
constexpr Colour kWhite{0.96f, 0.96f, 0.94f};
constexpr Colour kRed{0.85f, 0.15f, 0.12f};
constexpr Colour kGreen{0.15f, 0.6f, 0.3f};
constexpr Colour kGold{0.95f, 0.75f, 0.2f};
constexpr Colour kWood{0.5f, 0.33f, 0.18f};
constexpr Colour kRoofTile{0.65f, 0.25f, 0.18f};

/// A sign on two posts at the street corner of the landmark, its board in `colour` with an
/// emblem of blocks, lit so that it reads at a distance.
void sign(MeshBuilder& m, Vec3 at, Colour colour, int emblem) {
    // Boxes are given by centre and full size: a post centred at 3 and 6 high stands on the ground
    // and ends inside the board, which spans 4.9 to 7.5.
    for (float x : {-2.2f, 2.2f}) m.box(at + Vec3{x, 3, 0}, {0.25f, 6, 0.25f}, {0.3f, 0.3f, 0.32f});
    m.setEmissive(true);
    m.box(at + Vec3{0, 6.2f, 0}, {5.5f, 2.6f, 0.3f}, colour, MeshBuilder::kAllFaces);
    Vec3 c = at + Vec3{0, 6.2f, 0};
    // The emblem is built once on each face of the board. The board reaches 0.15 from its middle
    // and the emblem spans 0.15 to 0.25, so it stands proud instead of sharing the board's plane.
    for (float side : {-0.2f, 0.2f}) {
        Vec3 f = c + Vec3{0, 0, side};
        switch (emblem % 4) {
            case 0:  // a cross
                m.box(f, {0.5f, 1.8f, 0.1f}, kWhite, MeshBuilder::kAllFaces);
                m.box(f, {1.8f, 0.5f, 0.1f}, kWhite, MeshBuilder::kAllFaces);
                break;
            case 1:  // a ring of dots
                for (int i = 0; i < 6; ++i) {
                    // 1.047 is about a sixth of a turn in radians, so six dots close the ring.
                    float a = 1.047f * float(i);
                    m.box(f + Vec3{std::cos(a) * 0.8f, std::sin(a) * 0.8f, 0}, {0.35f, 0.35f, 0.1f},
                          kWhite, MeshBuilder::kAllFaces);
                }
                break;
            case 2:  // three bars
                for (int i = -1; i <= 1; ++i)
                    m.box(f + Vec3{float(i) * 0.8f, 0, 0}, {0.35f, 1.7f, 0.1f}, kWhite,
                          MeshBuilder::kAllFaces);
                break;
            default:  // a triangle of blocks
                // From the top down the rows are 0.5, 1.1 and 1.7 wide, at heights 0.6, 0.05 and
                // -0.5.
                for (int i = 0; i < 3; ++i)
                    m.box(f + Vec3{0, 0.6f - 0.55f * float(i), 0},
                          {0.5f + 0.6f * float(i), 0.4f, 0.1f}, kWhite, MeshBuilder::kAllFaces);
                break;
        }
    }
    m.setEmissive(false);
}

void plaza(MeshBuilder& m, Vec3 s, Colour c) {
    m.box({0, -s.y / 2 + 0.1f, 0}, {s.x, 0.2f, s.z}, c);
}

void columns(MeshBuilder& m, float x0, float x1, float z, float bottom, float height, int n) {
    for (int i = 0; i < n; ++i) {
        // Both ends get a column. With `n` of 1 the divisor stays 1 instead of 0, and the only
        // column stands at `x0`.
        float x = x0 + (x1 - x0) * float(i) / float(std::max(1, n - 1));
        m.cylinder({x, bottom, z}, {x, bottom + height, z}, 0.6f, 8, kWhite);
    }
}

/// A classical front: steps, a row of columns and a pediment; for museum, bank, town hall.
void temple(MeshBuilder& m, Vec3 s, Colour body, Colour roof, float height) {
    float b = -s.y / 2, w = s.x * 0.8f, d = s.z * 0.7f;
    m.box({0, b + 0.6f, 0}, {w + 4, 1.2f, d + 4}, kStone);
    // The body runs from -0.3 to 0.5 of `d`, leaving the front fifth open as a porch for the
    // columns.
    m.box({0, b + 1.2f + height / 2, d * 0.1f}, {w - 2, height, d * 0.8f}, body);
    columns(m, -w / 2 + 1, w / 2 - 1, -d / 2 + 1, b + 1.2f, height, 8);
    // This slab spans `height` + 1.2 to `height` + 2.4 above the ground. The wedges start at
    // `height` + 1.8, halfway up it, so no gap shows beneath the roof.
    m.box({0, b + 1.2f + height + 0.6f, 0}, {w, 1.2f, d}, kStone);
    // The pediment: a wedge along the front.
    m.wedge(-w / 2, w / 2, -d / 2, 0, b + 1.8f + height, b + 1.8f + height + 4, b + 1.8f + height,
            roof);
    m.wedge(-w / 2, w / 2, d / 2, 0, b + 1.8f + height, b + 1.8f + height + 4, b + 1.8f + height,
            roof);
}

}  // namespace

void buildLandmark(const ModelParams& p, std::vector<ModelPart>& out) {
    // `m` points into an element of `out`, so no further part may be added while it is in use:
    // growing the vector could move the mesh.
    MeshBuilder& m = out.emplace_back().mesh;
    Vec3 s = p.size;
    float b = -s.y / 2;
    // The board is 5.5 wide, so a centre 3 in from the edge keeps it within the footprint with
    // 0.25 to spare.
    Vec3 corner{-s.x / 2 + 3, b, -s.z / 2 + 1};
    switch (p.variant) {
        case 0: {  // fountain: a round basin, water and tiers on a paved square
            plaza(m, s, kStone);
            // Taking the smaller side keeps the basin round and inside an oblong plot: 40 by 60
            // gives a radius of 12, with water of 11.2 leaving a stone rim.
            m.cylinder({0, b, 0}, {0, b + 1.0f, 0}, std::min(s.x, s.z) * 0.3f, 20, kDarkStone);
            m.cylinder({0, b + 1.0f, 0}, {0, b + 1.05f, 0}, std::min(s.x, s.z) * 0.28f, 20, kWater);
            m.cylinder({0, b, 0}, {0, b + 4, 0}, 0.8f, 8, kStone);
            m.cylinder({0, b + 3, 0}, {0, b + 3.4f, 0}, 3, 12, kStone);
            m.cylinder({0, b + 4, 0}, {0, b + 6, 0}, 0.4f, 8, kStone);
            m.setEmissive(true);
            m.cone({0, b + 6, 0}, {0, b + 9, 0}, 1.2f, 8, {0.6f, 0.85f, 1.0f});
            m.setEmissive(false);
            sign(m, corner, kWater, 1);
            break;
        }
        case 1:  // market: rows of stalls under striped awnings
        case 7:  // square: stalls round a statue
            plaza(m, s, p.variant == 1 ? kDarkStone : kStone);
            // `j` takes only -1 and 1, giving two rows of five stalls with the middle free, where
            // variant 7 puts its statue.
            for (int i = -2; i <= 2; ++i)
                for (int j = -1; j <= 1; j += 2) {
                    Vec3 c{float(i) * s.x * 0.16f, b, float(j) * s.z * 0.22f};
                    m.box(c + Vec3{0, 0.6f, 0}, {4, 1.2f, 3}, kWood);
                    // Four strips, each 1 wide and centred from -1.5 to 1.5, exactly cover the 4
                    // wide counter.
                    for (int k = 0; k < 4; ++k)
                        m.box(c + Vec3{-1.5f + float(k), 3, 0}, {1, 0.3f, 4},
                              k % 2 ? kWhite : (p.variant == 1 ? kRed : kGreen));
                    for (float x : {-1.9f, 1.9f})
                        m.box(c + Vec3{x, 1.5f, 1.6f}, {0.15f, 3, 0.15f}, kWood);
                }
            if (p.variant == 7) {
                m.box({0, b + 1.5f, 0}, {3, 3, 3}, kStone);
                m.ball({0, b + 5, 0}, {1, 2, 1}, {0.45f, 0.6f, 0.5f}, 4, 8);
            }
            sign(m, corner, p.variant == 1 ? kRed : kGreen, 2);
            break;
        case 2: {  // stadium: an oval bowl of stands with floodlight towers
            float rx = s.x * 0.45f, rz = s.z * 0.45f, h = std::min(s.y, 22.0f);
            const int seg = 24;
            for (int i = 0; i < seg; ++i) {
                float a0 = float(engine::kTau) * float(i) / seg,
                      a1 = float(engine::kTau) * float(i + 1) / seg;
                // The outermost ring is the tallest and each one inside it is lower: with `h` at
                // 22 the tops are at 22, 16.5 and 11.
                for (int tier = 0; tier < 3; ++tier) {
                    float f = 1 - 0.12f * float(tier);
                    Vec3 p0{std::cos(a0) * rx * f, b, std::sin(a0) * rz * f},
                        p1{std::cos(a1) * rx * f, b, std::sin(a1) * rz * f};
                    float top = b + h * (0.5f + 0.25f * float(2 - tier));
                    Colour c = tier == 0 ? kWhite : (i % 2 ? kRed : Colour{0.2f, 0.35f, 0.8f});
                    m.quad(p0, p1, p1 + Vec3{0, top - b, 0}, p0 + Vec3{0, top - b, 0}, c);
                    // The same wall with its corners in the opposite order, so that it has a face
                    // each way, this one darker.
                    m.quad(p1, p0, p0 + Vec3{0, top - b, 0}, p1 + Vec3{0, top - b, 0}, c * 0.8f);
                }
            }
            m.box({0, b + 0.1f, 0}, {rx * 1.2f, 0.2f, rz * 1.2f}, kGreen);
            // The corners of the rectangle round the oval lie outside the stands, so the masts
            // stand clear of them.
            for (float x : {-rx, rx})
                for (float z : {-rz, rz}) {
                    m.box({x, b + h * 0.75f, z}, {0.8f, h * 1.5f, 0.8f}, {0.4f, 0.4f, 0.42f});
                    m.setEmissive(true);
                    m.box({x, b + h * 1.5f, z}, {3, 1.5f, 0.6f}, {1, 1, 0.85f},
                          MeshBuilder::kAllFaces);
                    m.setEmissive(false);
                }
            sign(m, corner, {0.2f, 0.35f, 0.8f}, 1);
            break;
        }
        case 3: {  // old bridge: stone arches over a stream
            m.box({0, b + 0.05f, 0}, {s.x, 0.1f, s.z * 0.5f}, kWater);
            // Each span is a quarter of the length, so the four meet end to end: for a length of
            // 40 their middles are at -15, -5, 5 and 15, with piers at -19, -9, 1 and 11.
            for (int i = 0; i < 4; ++i) {
                float x = -s.x * 0.375f + s.x * 0.25f * float(i);
                m.box({x - s.x * 0.1f, b + 3, 0}, {2, 6, 8}, kDarkStone);
                m.box({x, b + 6.5f, 0}, {s.x * 0.25f, 1.5f, 8}, kDarkStone);
            }
            m.box({0, b + 7.6f, 0}, {s.x, 0.6f, 8.4f}, kStone);
            for (float z : {-4.0f, 4.0f}) m.box({0, b + 8.3f, z}, {s.x, 0.8f, 0.4f}, kStone);
            sign(m, corner, kDarkStone, 3);
            break;
        }
        case 8: {  // harbour: quay, water, moored boats and a lighthouse
            // Water and quay meet at -0.2 of the depth without overlapping; changing one means
            // changing the other.
            m.box({0, b + 0.05f, s.z * 0.15f}, {s.x, 0.1f, s.z * 0.7f}, kWater);
            m.box({0, b + 0.5f, -s.z * 0.35f}, {s.x, 1, s.z * 0.3f}, kDarkStone);
            for (int i = 0; i < 4; ++i) {
                float x = -s.x * 0.35f + s.x * 0.22f * float(i);
                m.box({x, b + 0.6f, s.z * 0.05f}, {3, 1, 8}, i % 2 ? kWhite : kRed);
                m.box({x, b + 4, s.z * 0.05f}, {0.2f, 6, 0.2f}, kWood);
            }
            m.cylinder({s.x * 0.35f, b, s.z * 0.3f}, {s.x * 0.35f, b + 18, s.z * 0.3f}, 2, 10,
                       kWhite);
            // Red bands at 4 to 6, 9 to 11 and 14 to 16. Their slightly larger radius keeps them
            // from coinciding with the white tower.
            for (int k = 0; k < 3; ++k)
                m.cylinder({s.x * 0.35f, b + 4 + 5.0f * float(k), s.z * 0.3f},
                           {s.x * 0.35f, b + 6 + 5.0f * float(k), s.z * 0.3f}, 2.05f, 10, kRed,
                           false);
            sign(m, corner, {0.15f, 0.3f, 0.6f}, 3);
            break;
        }
        case 9:     // hospital: a white block with a red cross
        case 10: {  // clinic: smaller, green cross
            bool hospital = p.variant == 9;
            // The hospital follows the given height up to 30, while the clinic is 12 high whatever
            // `s.y` is.
            float h = hospital ? std::min(s.y, 30.0f) : 12;
            m.box({0, b + h / 2, 0}, {s.x * 0.8f, h, s.z * 0.6f}, kWhite);
            // Stopping 1 below the roof leaves room for half a strip's height: at 12 the rows are
            // at 3.6, 7.2 and 10.8, the last ending at 11.5.
            for (int f = 1; f * 3.6f < h - 1; ++f)
                m.box({0, b + f * 3.6f, -s.z * 0.3f - 0.05f}, {s.x * 0.75f, 1.4f, 0.1f},
                      {0.3f, 0.45f, 0.6f}, MeshBuilder::kAllFaces);
            Colour cross = hospital ? kRed : kGreen;
            m.setEmissive(true);
            m.box({0, b + h + 3, 0}, {2, 6, 0.6f}, cross, MeshBuilder::kAllFaces);
            m.box({0, b + h + 3, 0}, {6, 2, 0.6f}, cross, MeshBuilder::kAllFaces);
            m.setEmissive(false);
            sign(m, corner, cross, 0);
            break;
        }
        case 4:  // museum: columns and a pediment, a dome behind
            temple(m, s, kStone, kStone, 10);
            m.ball({0, b + 14, s.z * 0.15f}, {6, 6, 6}, {0.45f, 0.62f, 0.55f}, 4, 10);
            sign(m, corner, {0.5f, 0.3f, 0.6f}, 3);
            break;
        case 5:  // bank: columns and a gold frieze
            // The gold is passed as the roof colour, so it is the pediment that is gold; the slab
            // below stays `kStone`.
            temple(m, s, kStone, kGold, 9);
            sign(m, corner, kGold, 2);
            break;
        // Takes 6 and any other number without a case of its own, so an unknown variant still gets
        // a building.
        default:  // town hall: columns, pediment and a clock tower
            temple(m, s, {0.78f, 0.7f, 0.55f}, kRoofTile, 9);
            // The tower spans 10 to 26, starting below the temple's ridge at 14.8 so that it rises
            // out of the roof.
            m.box({0, b + 18, s.z * 0.1f}, {5, 16, 5}, {0.78f, 0.7f, 0.55f});
            // The dial is a flat disc 0.1 thick, its back on the tower's front face, 2.5 from the
            // tower's middle.
            m.cylinder({0, b + 22, s.z * 0.1f - 2.6f}, {0, b + 22, s.z * 0.1f - 2.5f}, 1.6f, 12,
                       kWhite);
            m.cone({0, b + 26, s.z * 0.1f}, {0, b + 31, s.z * 0.1f}, 3.6f, 4, kRoofTile);
            sign(m, corner, kRoofTile, 1);
            break;
    }
}

}  // namespace client
