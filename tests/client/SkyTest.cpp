#include "client/Sky.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using client::SkyLight;
using client::SkyMesh;
using engine::Vec3;

constexpr float kDeg = 57.29577951f;

SkyLight light() {
    Vec3 sun{0.45f, 0.78f, -0.42f};
    return {sun / sun.length(), {0.8f, 0.87f, 0.95f}, {0.3f, 0.52f, 0.88f}};
}

/// The direction `degrees` from the sun, turned towards the horizon.
Vec3 offSun(const SkyLight& l, float degrees) {
    Vec3 away = engine::cross(l.sun, engine::cross(Vec3{0, 1, 0}, l.sun));
    away = away / away.length();
    float t = degrees / kDeg;
    return l.sun * std::cos(t) - away * std::sin(t);
}

TEST(Sky, ColourRunsFromTheHazeToTheZenithWithTheSunsDiscSharp) {
    const SkyLight l = light();
    // Looking away from the sun (no glow): the haze at and below the horizon, the zenith's
    // colour from 0.45 up.
    Vec3 north = Vec3{-l.sun.x, 0, -l.sun.z};
    north = north / north.length();
    for (Vec3 d : {north, Vec3{north.x * 0.9f, -0.3f, north.z * 0.9f}}) {
        Vec3 c = client::skyColour(l, d / d.length(), true);
        EXPECT_NEAR(c.x, l.horizon.x, 1e-5f);
        EXPECT_NEAR(c.z, l.horizon.z, 1e-5f);
    }
    // The disc: beyond white at its centre and just inside its edge, only glow just outside.
    const float edge = std::acos(0.9993f) * kDeg;
    Vec3 centre = client::skyColour(l, l.sun, true);
    Vec3 inside = client::skyColour(l, offSun(l, edge - 0.05f), true);
    Vec3 outside = client::skyColour(l, offSun(l, edge + 0.05f), true);
    EXPECT_GT(centre.x, 1.5f);
    EXPECT_GT(inside.x, 1.5f);
    EXPECT_LT(outside.x, 1.5f);
    EXPECT_NEAR(outside.x, client::skyColour(l, offSun(l, edge + 0.05f), false).x, 1e-6f);
    // The glow fades with the angle from the sun.
    EXPECT_GT(client::skyColour(l, offSun(l, 5), false).x,
              client::skyColour(l, offSun(l, 20), false).x);
}

TEST(Sky, MeshFacesTheCameraAndCarriesItsOwnColours) {
    const SkyLight l = light();
    const float radius = 1400;
    SkyMesh sky = client::buildSky(l, radius);
    ASSERT_GT(sky.domeCount, 0u);
    ASSERT_GT(sky.sunCount, 0u);
    EXPECT_EQ(sky.sunFirst, sky.domeCount);
    EXPECT_EQ(sky.indices.size(), size_t(sky.domeCount + sky.sunCount));
    auto at = [&](uint32_t i) {
        const client::Vertex& v = sky.vertices[i];
        return Vec3{v.x, v.y, v.z};
    };
    for (size_t i = 0; i < sky.indices.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) ASSERT_LT(sky.indices[i + k], sky.vertices.size());
        Vec3 a = at(sky.indices[i]), b = at(sky.indices[i + 1]), c = at(sky.indices[i + 2]);
        // Seen from the centre: the faces' normals (by the winding) point back at it.
        EXPECT_LE(engine::dot(engine::cross(b - a, c - a), a + b + c), 1e-3f) << i;
        // The dome at its radius, the sun's patch just in front of it.
        float expected = i < sky.domeCount ? radius : radius * 0.995f;
        EXPECT_NEAR(a.length(), expected, 0.01f) << i;
    }
    for (const client::Vertex& v : sky.vertices) {
        EXPECT_GT(v.pad, 0);  // unshaded
        EXPECT_EQ(v.a, 255);
    }
    // The sun's disc is white in its patch; the zenith is not.
    bool white = false;
    for (uint32_t i = sky.sunFirst; i < sky.indices.size(); ++i) {
        const client::Vertex& v = sky.vertices[sky.indices[i]];
        white |= v.r == 255 && v.g == 255 && v.b == 255;
    }
    EXPECT_TRUE(white);
    const client::Vertex& zenith = sky.vertices.back();
    EXPECT_LT(zenith.r, 255);
}

// The dome's pieces are drawn or left out one by one: together they are the whole dome, in
// order, and each one's bounds hold every corner of its triangles (or a piece could be
// left out while some of it is in view).
TEST(Sky, PiecesMakeUpTheDomeEachWithinItsBounds) {
    SkyMesh sky = client::buildSky(light(), 1400);
    ASSERT_GT(sky.pieces.size(), 100u);
    uint32_t next = 0;
    for (const SkyMesh::Piece& piece : sky.pieces) {
        EXPECT_EQ(piece.first, next);
        EXPECT_GT(piece.count, 0u);
        EXPECT_EQ(piece.count % 3, 0u);
        next = piece.first + piece.count;
        for (uint32_t i = piece.first; i < next; ++i) {
            const client::Vertex& v = sky.vertices[sky.indices[i]];
            EXPECT_GE(v.x, piece.bounds.min.x - 1e-3f);
            EXPECT_GE(v.y, piece.bounds.min.y - 1e-3f);
            EXPECT_GE(v.z, piece.bounds.min.z - 1e-3f);
            EXPECT_LE(v.x, piece.bounds.max.x + 1e-3f);
            EXPECT_LE(v.y, piece.bounds.max.y + 1e-3f);
            EXPECT_LE(v.z, piece.bounds.max.z + 1e-3f);
        }
    }
    EXPECT_EQ(next, sky.domeCount);
}

}  // namespace
