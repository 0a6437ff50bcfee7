#include "client/Sky.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace client {

namespace {

constexpr int kDomeSegments = 48;
/// Elevations of the dome's rings, degrees: 2 apart where the gradient turns, so that what
/// lies between two of them is the same colour to within a step of 8 bits.
constexpr float kDomeRings[] = {-10, -5, -2, 0,  2,  4,  6,  8,  10, 12, 14, 16,
                                18,  20, 22, 24, 26, 28, 30, 34, 38, 42, 46, 50,
                                54,  58, 62, 66, 70, 74, 78, 82, 86, 90};
/// Where the disc ends: the cosine of its angular radius.
constexpr float kDiscCos = 0.9993f;
constexpr int kSunSegments = 32;
constexpr float kSunPatch = 15;  // degrees from the sun's centre to the patch's outer ring
/// How close the patch's rings come to the disc's edge, degrees, on either side of it.
constexpr float kEdge = 0.02f;
constexpr float kSunNearer = 0.995f;  // the patch's distance, as a share of the dome's

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

uint8_t byteOf(float c) {
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
}

struct Builder {
    const SkyLight& light;
    SkyMesh& mesh;
    uint32_t put(Vec3 d, float radius, bool disc) {
        Vec3 c = skyColour(light, d, disc);
        Vec3 p = d * radius;
        // Normal straight up, flagged as giving its own light: drawn unshaded.
        mesh.vertices.push_back(
            {p.x, p.y, p.z, 0, 127, 0, 1, byteOf(c.x), byteOf(c.y), byteOf(c.z), 255});
        return uint32_t(mesh.vertices.size() - 1);
    }
    /// A triangle facing the centre, whichever way round its corners come.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        auto at = [&](uint32_t i) {
            const Vertex& v = mesh.vertices[i];
            return Vec3{v.x, v.y, v.z};
        };
        Vec3 n = engine::cross(at(b) - at(a), at(c) - at(a));
        if (engine::dot(n, at(a) + at(b) + at(c)) > 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    /// Quads between consecutive rings of `segments` quads each, from `first`, the rings
    /// `stride` vertices apart (`segments + 1`, or more for a part of each ring).
    void bands(uint32_t first, int rings, int segments, int stride = 0) {
        if (stride == 0) stride = segments + 1;
        auto at = [&](int ring, int seg) { return first + uint32_t(ring * stride + seg); };
        for (int i = 0; i + 1 < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                tri(at(i, j), at(i, j + 1), at(i + 1, j + 1));
                tri(at(i, j), at(i + 1, j + 1), at(i + 1, j));
            }
    }
};

}  // namespace

Vec3 skyColour(const SkyLight& light, Vec3 d, bool disc) {
    Vec3 c = light.horizon + (light.zenith - light.horizon) * smoothstep(0.0f, 0.45f, d.y);
    float s = std::max(engine::dot(d, light.sun), 0.0f);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    float glow = 0.25f * s8 + (disc && s >= kDiscCos ? 1.5f : 0.0f);
    return c + Vec3{1.0f, 0.9f, 0.6f} * glow;
}

SkyMesh buildSky(const SkyLight& light, float radius) {
    SkyMesh mesh;
    Builder b{light, mesh};
    const int rings = int(std::size(kDomeRings));
    for (float elevation : kDomeRings)
        for (int j = 0; j <= kDomeSegments; ++j) {
            float e = engine::radians(elevation),
                  a = float(engine::kTau) * float(j) / kDomeSegments;
            b.put({std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)}, radius,
                  false);
        }
    // Pieces of kPieceRings bands by kPieceSegments segments, about 15 degrees round and 6
    // to 12 up: small enough that those between the buildings' tops often lie wholly behind
    // them.
    constexpr int kPieceRings = 3, kPieceSegments = 2;
    for (int ring = 0; ring + 1 < rings; ring += kPieceRings)
        for (int seg = 0; seg < kDomeSegments; seg += kPieceSegments) {
            SkyMesh::Piece piece;
            piece.first = uint32_t(mesh.indices.size());
            const int lastRing = std::min(ring + kPieceRings, rings - 1);
            for (int i = ring; i <= lastRing; ++i)
                for (int j = seg; j <= seg + kPieceSegments; ++j) {
                    const Vertex& v = mesh.vertices[size_t(i * (kDomeSegments + 1) + j)];
                    piece.bounds.add({v.x, v.y, v.z});
                }
            b.bands(uint32_t(ring * (kDomeSegments + 1) + seg), lastRing - ring + 1, kPieceSegments,
                    kDomeSegments + 1);
            piece.count = uint32_t(mesh.indices.size()) - piece.first;
            mesh.pieces.push_back(piece);
        }
    mesh.domeCount = uint32_t(mesh.indices.size());

    // The sun's patch: rings of directions round it, on two axes square to it.
    Vec3 sun = light.sun;
    Vec3 u = Vec3{sun.z, 0, -sun.x};
    u = u / u.length();
    Vec3 v = engine::cross(sun, u);
    const float edge = engine::degrees(std::acos(kDiscCos));
    const float patchRings[] = {0,    0.6f, 1.2f, 1.7f, edge - kEdge, edge + kEdge, 2.6f,
                                3.5f, 5,    7,    9.5f, 12,           kSunPatch};
    mesh.sunFirst = uint32_t(mesh.indices.size());
    const uint32_t first = uint32_t(mesh.vertices.size());
    for (float angle : patchRings)
        for (int j = 0; j <= kSunSegments; ++j) {
            float t = engine::radians(angle), a = float(engine::kTau) * float(j) / kSunSegments;
            Vec3 d = sun * std::cos(t) + (u * std::cos(a) + v * std::sin(a)) * std::sin(t);
            b.put(d / d.length(), radius * kSunNearer, true);
        }
    b.bands(first, int(std::size(patchRings)), kSunSegments);
    mesh.sunCount = uint32_t(mesh.indices.size()) - mesh.sunFirst;

    float t = std::tan(engine::radians(kSunPatch));
    mesh.sunCorners = {sun - u * t - v * t, sun + u * t - v * t, sun - u * t + v * t,
                       sun + u * t + v * t};
    return mesh;
}

}  // namespace client
