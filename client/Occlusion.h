#pragma once
#include <array>

#include "client/Mat4.h"

namespace client {

using engine::Vec3;

/// What solid boxes hide from the camera, on a coarse grid over the screen: a town seen
/// from its street shows the blocks along it, not the rows behind them, and a software
/// rasteriser pays for every hidden pixel it is sent. Conservative: a cell counts as covered
/// only where a box's face covers all of it, at the face's farthest depth over the cell, and a
/// box is hidden only when every cell it may touch is covered nearer than its nearest corner.
/// So nothing that could show a single pixel is ever left out.
class Occlusion {
public:
    static constexpr int kWidth = 128, kHeight = 72;

    /// Starts a frame with no occluders: `view` as the renderer's (GL, looking down -z),
    /// `projection` a perspective one, `nearZ` its near plane.
    void begin(const Mat4& view, const Mat4& projection, float nearZ);
    /// A box (from `min` to `max` in its own space, placed by the rigid `pose`) that is solid
    /// and drawn this frame: what lies wholly behind it is hidden.
    void addOccluder(const Mat4& pose, Vec3 min, Vec3 max);
    /// True when the box lies wholly behind the occluders added so far.
    bool hidden(const Mat4& pose, Vec3 min, Vec3 max) const;

private:
    /// The box's corners in view space, +z ahead (index bit 0 x, bit 1 y, bit 2 z).
    std::array<Vec3, 8> corners(const Mat4& pose, Vec3 min, Vec3 max) const;
    /// Screen cell coordinates of a point ahead of the camera (x right, y up).
    float cellX(Vec3 p) const { return (sx_ * p.x / p.z + 1) * 0.5f * kWidth; }
    float cellY(Vec3 p) const { return (sy_ * p.y / p.z + 1) * 0.5f * kHeight; }
    void face(const std::array<Vec3, 8>& c, const int (&quad)[4], Vec3 normal);

    Mat4 view_;
    float sx_ = 1, sy_ = 1, near_ = 0.1f;
    bool any_ = false;
    /// Per cell, a depth (view z) nearer than which something solid covers all of it.
    std::array<float, kWidth * kHeight> depth_{};
    /// Scratch: a face's depth at the cells' corners.
    std::array<float, (kWidth + 1) * (kHeight + 1)> corner_{};
};

}  // namespace client
