// Geometry as the world renderer draws it: long faces cut into cells that keep the fog,
// worked out per vertex, close to the true fog over the whole face.
#ifdef PILLION_HAS_WINDOW
#include "client/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using client::MeshBuilder;
using client::Vertex;
using engine::Vec3;

float fogAt(Vec3 p, Vec3 camera) {
    return std::clamp(
        ((p - camera).length() - client::kFogStart) / (client::kFogEnd - client::kFogStart), 0.0f,
        1.0f);
}

Vec3 at(const Vertex& v) {
    return {v.x, v.y, v.z};
}

/// The largest gap, over points spread across every triangle, between the fog blended from
/// the corners (as the rasteriser does) and the fog at the point itself.
float worstFogError(const MeshBuilder& m, Vec3 camera) {
    float worst = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Vec3 a = at(m.vertices[m.indices[t]]), b = at(m.vertices[m.indices[t + 1]]),
             c = at(m.vertices[m.indices[t + 2]]);
        float fa = fogAt(a, camera), fb = fogAt(b, camera), fc = fogAt(c, camera);
        constexpr int kSteps = 16;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j) {
                float u = float(i) / kSteps, v = float(j) / kSteps, w = 1 - u - v;
                Vec3 p = a * w + b * u + c * v;
                worst = std::max(worst, std::abs(fa * w + fb * u + fc * v - fogAt(p, camera)));
            }
    }
    return worst;
}

TEST(Mesh, LongFacesKeepTheFogWithinAFewStepsOfEightBits) {
    struct Quad {
        Vec3 a, b, c, d;  // round its edge
    };
    // A street 734 m long, a block's pavement, a tall wall, a tile of open ground.
    const Quad street{{-7, 0, -367}, {-7, 0, 367}, {7, 0, 367}, {7, 0, -367}};
    const Quad pavement{{-51, 0, -51}, {-51, 0, 51}, {51, 0, 51}, {51, 0, -51}};
    const Quad wall{{0, 0, -45}, {0, 48, -45}, {0, 48, 45}, {0, 0, 45}};
    const Quad ground{{0, 0, 0}, {0, 0, 900}, {900, 0, 900}, {900, 0, 0}};
    struct Case {
        const char* name;
        Quad quad;
        Vec3 camera;
    };
    const Case cases[] = {
        {"street, ridden along its middle", street, {0, 1.5f, 0}},
        {"street, from its end", street, {0, 1.5f, -360}},
        {"street, from across town", street, {130, 1.5f, 100}},
        {"pavement, from the street", pavement, {-60, 1.5f, 0}},
        {"wall, from afar", wall, {-150, 1.5f, 30}},
        {"open ground, from its middle", ground, {450, 1.5f, 450}},
    };
    // 3 % of the way to the fog's colour: under eight steps of 8 bits between the blackest
    // paint and the haze, under five from the road, and only where the fog sets in.
    for (const Case& k : cases) {
        MeshBuilder m;
        m.quad(k.quad.a, k.quad.b, k.quad.c, k.quad.d, {0.5f, 0.5f, 0.5f});
        EXPECT_LT(worstFogError(m, k.camera), 0.03f) << k.name;
    }
    // Uncut, the street would be wrong by far more where the camera stands on it.
    MeshBuilder whole;
    whole.tri(street.a, street.b, street.c, {0.5f, 0.5f, 0.5f});
    EXPECT_GT(worstFogError(whole, {0, 1.5f, 0}), 0.2f);
}

}  // namespace
#endif
