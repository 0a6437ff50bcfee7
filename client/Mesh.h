#pragma once
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace client {

using engine::Vec3;

/// Where the world's fog begins and where it hides everything, metres from the camera. The
/// fog is worked out per vertex, so long faces are cut into cells small enough for it.
inline constexpr float kFogStart = 110, kFogEnd = 680;

struct Colour {
    float r = 1, g = 1, b = 1;
    Colour operator*(float s) const { return {r * s, g * s, b * s}; }
};

/// One vertex as the GPU reads it: position, a unit normal in bytes, an RGBA colour.
struct Vertex {
    float x, y, z;
    int8_t nx, ny, nz, pad;
    uint8_t r, g, b, a;
};

/// An axis-aligned box in a mesh's own space.
struct Bounds {
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    void add(Vec3 p);
    void add(const Bounds& o);
    bool empty() const { return min.x > max.x; }
    Vec3 centre() const { return (min + max) * 0.5f; }
    float radius() const { return (max - min).length() * 0.5f; }
};

/// Builds flat-shaded low-poly geometry: every primitive lands in the current frame (an
/// origin and three axes), faces wound so that the cross product of their first two edges
/// points outwards.
class MeshBuilder {
public:
    std::vector<Vertex> vertices;
    /// Triangles as indices into `vertices` (a quad's corners are stored once).
    std::vector<uint32_t> indices;
    Bounds bounds;

    /// Places what follows at `origin` with the given axes (not necessarily unit length).
    void setFrame(Vec3 origin, Vec3 xAxis = {1, 0, 0}, Vec3 yAxis = {0, 1, 0},
                  Vec3 zAxis = {0, 0, 1});
    void resetFrame() { setFrame({}); }
    /// Alpha for what follows (translucent geometry such as beacons and water).
    void setAlpha(float a) { alpha_ = a; }
    /// Geometry that gives its own light (lamps, lit windows, beacons): drawn unshaded.
    void setEmissive(bool on) { emissive_ = on; }

    void tri(Vec3 a, Vec3 b, Vec3 c, Colour colour);
    /// A planar quad a-b-c-d, in order round its edge.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour);
    /// Faces of a box: bit 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
    static constexpr unsigned kAllFaces = 63, kNoBottom = 63 & ~8u, kTop = 4;
    void box(Vec3 centre, Vec3 size, Colour colour, unsigned faces = kNoBottom);
    /// A prism from a to b with `segments` sides, capped at both ends.
    void cylinder(Vec3 a, Vec3 b, float radius, int segments, Colour colour, bool caps = true);
    void cone(Vec3 base, Vec3 tip, float radius, int segments, Colour colour);
    /// A low-poly ball.
    void ball(Vec3 centre, Vec3 radii, Colour colour, int rings = 4, int segments = 8);
    /// A box whose top face is sheared: the top rises from h0 at z0 to h1 at z1.
    void wedge(float x0, float x1, float z0, float z1, float h0, float h1, float bottom,
               Colour colour);

private:
    Vec3 apply(Vec3 p) const;
    /// The vertex at an already placed position, in the current alpha and light.
    Vertex vertexAt(Vec3 p, Vec3 n, const Colour& colour) const;
    /// Appends a vertex at an already placed position; returns its index.
    uint32_t put(Vec3 p, Vec3 n, const Colour& colour);
    Vec3 origin_, ax_{1, 0, 0}, ay_{0, 1, 0}, az_{0, 0, 1};
    float alpha_ = 1;
    bool emissive_ = false;
};

}  // namespace client
