#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "client/Mesh.h"

namespace client {

/// The sky's light: the sun's direction (unit, towards the sun) and the colours of the haze
/// at the horizon and of the zenith.
struct SkyLight {
    Vec3 sun;
    Vec3 horizon, zenith;
};

/// The sky's colour looking along the unit direction `d`: the gradient from the horizon's
/// haze to the zenith, the glow round the sun and, with `disc`, the sun's own disc.
Vec3 skyColour(const SkyLight& light, Vec3 d, bool disc);

/// The sky as geometry round the camera, each vertex of its own unshaded colour, so that it
/// is drawn as the world is, with nothing worked out per pixel: a dome of rings from below
/// the horizon (where the ground meets the haze) to the zenith, closest where the gradient
/// turns, and a patch round the sun, finer still, whose rings close in on the disc's edge
/// from both sides so that the edge stays sharp. Faces wind outwards as seen from the centre.
struct SkyMesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    /// The dome in pieces, a few rings by a few segments each, in the order of `indices`:
    /// each can be tested against the view and what stands in front by itself (from a
    /// street, most of the sky lies behind the buildings). Bounds about the dome's centre.
    struct Piece {
        uint32_t first = 0, count = 0;
        Bounds bounds;
    };
    std::vector<Piece> pieces;
    /// The dome's triangles, then the sun's patch's, as ranges of `indices`.
    uint32_t domeCount = 0, sunFirst = 0, sunCount = 0;
    /// Corners of a square of directions that holds the sun's patch.
    std::array<Vec3, 4> sunCorners;
};

/// `radius`: how far the dome lies from the camera; the sun's patch lies a little nearer, so
/// that drawn first it keeps its pixels from the dome.
SkyMesh buildSky(const SkyLight& light, float radius);

}  // namespace client
