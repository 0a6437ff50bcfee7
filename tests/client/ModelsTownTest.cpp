// The town's blocks as the renderer draws them: the solid boxes that hide what stands behind
// a block must be closed in by the block's own faces, or the culling would show holes.
#ifdef PILLION_HAS_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "client/Models.h"

namespace {

using client::ModelPart;
using engine::Vec3;

/// Distance along the ray to a triangle, from either side.
std::optional<float> hit(Vec3 from, Vec3 dir, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 e1 = b - a, e2 = c - a, p = engine::cross(dir, e2);
    float det = engine::dot(e1, p);
    if (std::abs(det) < 1e-9f) return std::nullopt;
    Vec3 s = from - a;
    float u = engine::dot(s, p) / det;
    Vec3 q = engine::cross(s, e1);
    float v = engine::dot(dir, q) / det;
    float t = engine::dot(e2, q) / det;
    if (u < -1e-4f || v < -1e-4f || u + v > 1 + 1e-4f || t <= 0) return std::nullopt;
    return t;
}

/// Where the ray enters the box, if it does.
std::optional<float> entry(Vec3 from, Vec3 dir, const client::Bounds& box) {
    float t0 = 0, t1 = 1e30f;
    const float o[3] = {from.x, from.y, from.z}, d[3] = {dir.x, dir.y, dir.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z},
                hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return std::nullopt;
            continue;
        }
        float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    if (t0 > t1) return std::nullopt;
    return t0;
}

TEST(ModelsTown, EveryBuildingsHidingBoxIsClosedInByTheBlocksFaces) {
    // Large blocks (two by two buildings of their own heights) in several places, so the
    // heights vary, and a small one.
    const Vec3 places[] = {
        {-300, 0, -300}, {-180, 0, 60}, {60, 0, -180}, {180, 0, 300}, {300, 0, 0}};
    int solids = 0, rays = 0;
    for (Vec3 place : places)
        for (Vec3 size : {Vec3{90, 39, 90}, Vec3{40, 21, 40}}) {
            client::ModelParams p;
            p.size = size;
            p.colour = {0.6f, 0.55f, 0.5f};
            p.worldPosition = place;
            std::vector<ModelPart> parts = client::buildModel(client::ModelKind::Building, p);
            for (const ModelPart& part : parts) {
                if (part.solid.empty()) continue;
                ++solids;
                const client::Bounds& box = part.solid;
                // Lines of sight from all round, from street level to above the roofs, at
                // points spread over the box's faces.
                for (int around = 0; around < 16; ++around)
                    for (float height : {0.25f, 1.5f, size.y * 0.5f, size.y + 10}) {
                        float a = 6.2831853f * float(around) / 16;
                        Vec3 eye{std::sin(a) * 150, -size.y / 2 + height, std::cos(a) * 150};
                        for (float fx : {0.1f, 0.5f, 0.9f})
                            for (float fy : {0.01f, 0.5f, 0.95f})
                                for (float fz : {0.1f, 0.5f, 0.9f}) {
                                    Vec3 target{box.min.x + (box.max.x - box.min.x) * fx,
                                                box.min.y + (box.max.y - box.min.y) * fy,
                                                box.min.z + (box.max.z - box.min.z) * fz};
                                    Vec3 dir = target - eye;
                                    dir = dir / dir.length();
                                    std::optional<float> enters = entry(eye, dir, box);
                                    ASSERT_TRUE(enters);
                                    float nearest = 1e30f;
                                    for (const ModelPart& q : parts) {
                                        if (q.translucent) continue;
                                        const auto& v = q.mesh.vertices;
                                        const auto& i = q.mesh.indices;
                                        for (size_t t = 0; t + 2 < i.size(); t += 3) {
                                            auto at = [&](uint32_t k) {
                                                return Vec3{v[k].x, v[k].y, v[k].z};
                                            };
                                            if (auto d = hit(eye, dir, at(i[t]), at(i[t + 1]),
                                                             at(i[t + 2])))
                                                nearest = std::min(nearest, *d);
                                        }
                                    }
                                    ++rays;
                                    EXPECT_LE(nearest, *enters + 0.01f)
                                        << "a line of sight reaches a hiding box unseen at "
                                        << place.x << "," << place.z;
                                }
                    }
            }
        }
    // Each large block has four buildings, each small one one.
    EXPECT_EQ(solids, 5 * 5);
    EXPECT_GT(rays, 0);
}

TEST(ModelsTown, AStreetsPiecesMeetEdgeToEdge) {
    // Along z and along x, longer and shorter than a piece.
    for (Vec3 size : {Vec3{14, 0.02f, 734}, Vec3{734, 0.02f, 14}, Vec3{14, 0.02f, 90}}) {
        client::ModelParams p;
        p.size = size;
        p.colour = {0.22f, 0.22f, 0.24f};
        std::vector<ModelPart> parts = client::buildModel(client::ModelKind::Street, p);
        const bool alongZ = size.z > size.x;
        const float length = alongZ ? size.z : size.x;
        // The road's pieces, in order along the street: where each ends the next begins, to
        // the bit, and together they run the whole length.
        std::vector<std::pair<float, float>> spans;
        int markings = 0;
        for (const ModelPart& part : parts) {
            EXPECT_TRUE(part.piece);
            if (part.decal == 2) {
                markings += int(part.mesh.indices.size() / 6);
                continue;
            }
            ASSERT_EQ(part.decal, 1);
            float lo = 1e30f, hi = -1e30f;
            for (const client::Vertex& v : part.mesh.vertices) {
                lo = std::min(lo, alongZ ? v.z : v.x);
                hi = std::max(hi, alongZ ? v.z : v.x);
            }
            spans.push_back({lo, hi});
        }
        std::sort(spans.begin(), spans.end());
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.front().first, -length / 2);
        EXPECT_EQ(spans.back().second, length / 2);
        for (size_t i = 0; i + 1 < spans.size(); ++i)
            EXPECT_EQ(spans[i].second, spans[i + 1].first) << "a gap after piece " << i;
        // A dash every 9 m down the middle, and the two edge lines in every piece.
        int dashes = 0;
        for (float u = -length / 2 + 3; u < length / 2 - 3; u += 9) ++dashes;
        EXPECT_GE(markings, dashes + 2 * int(spans.size()));
    }
}

// The ground leaves out what the streets cover, and nothing else: a ray straight down meets
// it exactly where no street is, and its area is the whole less the streets'.
TEST(ModelsTown, TheGroundLeavesOutWhatTheStreetsCoverAndNothingElse) {
    client::ModelParams p;
    p.size = {900, 1, 900};
    p.colour = {0.3f, 0.55f, 0.3f};
    // Two crossing streets, off the tiles' lines, and one reaching past the ground's edge.
    p.covered = {{-7, -460, 7, 460}, {-300, 93, 300, 107}, {410, -20, 470, 20}};
    std::vector<ModelPart> parts = client::buildModel(client::ModelKind::Ground, p);
    auto inStreet = [&](float x, float z) {
        for (const auto& r : p.covered)
            if (x > r[0] && x < r[2] && z > r[1] && z < r[3]) return true;
        return false;
    };
    double area = 0;
    for (const ModelPart& part : parts)
        for (size_t i = 0; i + 2 < part.mesh.indices.size(); i += 3) {
            auto at = [&](size_t k) {
                const client::Vertex& v = part.mesh.vertices[part.mesh.indices[i + k]];
                return Vec3{v.x, v.y, v.z};
            };
            area += engine::cross(at(1) - at(0), at(2) - at(0)).length() / 2;
        }
    double streets = 14.0 * 900 + 600.0 * 14 - 14.0 * 14 + 40.0 * 40;
    EXPECT_NEAR(area, 900.0 * 900 - streets, 1.0);
    for (float x = -449.5f; x < 450; x += 13)
        for (float z = -449.5f; z < 450; z += 3.5f) {
            bool met = false;
            for (const ModelPart& part : parts)
                for (size_t i = 0; i + 2 < part.mesh.indices.size() && !met; i += 3) {
                    auto at = [&](size_t k) {
                        const client::Vertex& v = part.mesh.vertices[part.mesh.indices[i + k]];
                        return Vec3{v.x, v.y, v.z};
                    };
                    met = hit({x, 10, z}, {0, -1, 0}, at(0), at(1), at(2)).has_value();
                }
            EXPECT_EQ(met, !inStreet(x, z)) << x << ", " << z;
        }
}

}  // namespace
#endif
