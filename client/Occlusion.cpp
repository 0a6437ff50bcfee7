#include "client/Occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace client {

namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();

/// The faces of a box by corner index, each with the axis its outward normal follows
/// (0 x, 1 y, 2 z) and that normal's sign. The bottom (-y) is left out: the boxes stand on
/// the ground, and a real building has no floor to hide anything from below.
struct Face {
    int quad[4];
    int axis;
    float sign;
};
constexpr Face kFaces[5] = {{{0, 4, 6, 2}, 0, -1},
                            {{1, 3, 7, 5}, 0, 1},
                            {{2, 6, 7, 3}, 1, 1},
                            {{0, 2, 3, 1}, 2, -1},
                            {{4, 5, 7, 6}, 2, 1}};

}  // namespace

void Occlusion::begin(const Mat4& view, const Mat4& projection, float nearZ) {
    view_ = view;
    sx_ = projection.m[0];
    sy_ = projection.m[5];
    near_ = nearZ;
    any_ = false;
    depth_.fill(kFar);
}

std::array<Vec3, 8> Occlusion::corners(const Mat4& pose, Vec3 min, Vec3 max) const {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        Vec3 p{i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
        Vec3 v = view_.point(pose.point(p));
        c[size_t(i)] = {v.x, v.y, -v.z};
    }
    return c;
}

void Occlusion::addOccluder(const Mat4& pose, Vec3 min, Vec3 max) {
    if (!(min.x < max.x && min.y < max.y && min.z < max.z)) return;
    std::array<Vec3, 8> c = corners(pose, min, max);
    Vec3 axes[3] = {c[1] - c[0], c[2] - c[0], c[4] - c[0]};
    for (const Face& f : kFaces) face(c, f.quad, axes[f.axis] * f.sign);
}

void Occlusion::face(const std::array<Vec3, 8>& c, const int (&quad)[4], Vec3 normal) {
    // Points p of the face's plane have engine::dot(normal, p) == plane; the camera (the origin)
    // sees the face's outer side only when the plane passes in front of it.
    float plane = engine::dot(normal, c[size_t(quad[0])]);
    if (!(plane < 0)) return;
    // The part ahead of the near plane.
    Vec3 poly[8];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        Vec3 a = c[size_t(quad[i])], b = c[size_t(quad[(i + 1) % 4])];
        if (a.z >= near_) poly[n++] = a;
        if ((a.z >= near_) != (b.z >= near_))
            poly[n++] = a + (b - a) * ((near_ - a.z) / (b.z - a.z));
    }
    if (n < 3) return;
    float px[8], py[8];
    float minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar, area = 0;
    for (int i = 0; i < n; ++i) {
        px[i] = cellX(poly[i]);
        py[i] = cellY(poly[i]);
        minX = std::min(minX, px[i]), maxX = std::max(maxX, px[i]);
        minY = std::min(minY, py[i]), maxY = std::max(maxY, py[i]);
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        area += px[i] * py[j] - px[j] * py[i];
    }
    if (!(std::abs(area) > 1e-6f)) return;
    float turn = area > 0 ? 1.0f : -1.0f;
    // Only cells wholly inside can count: those between the face's extremes.
    int x0 = std::max(0, int(std::ceil(minX))), x1 = std::min(kWidth, int(std::floor(maxX)));
    int y0 = std::max(0, int(std::ceil(minY))), y1 = std::min(kHeight, int(std::floor(maxY)));
    if (x0 >= x1 || y0 >= y1) return;
    // The depth at each cell corner inside the face (infinite outside it): 1/z runs linearly
    // over the screen on a plane, so a cell's farthest point is one of its corners.
    constexpr float kInside = 1e-3f;
    std::array<float, (kWidth + 1) * (kHeight + 1)>& at = corner_;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float X = float(x), Y = float(y), z = kFar;
            bool inside = true;
            for (int i = 0; i < n && inside; ++i) {
                int j = (i + 1) % n;
                float edge = (px[j] - px[i]) * (Y - py[i]) - (py[j] - py[i]) * (X - px[i]);
                inside = edge * turn > kInside;
            }
            if (inside) {
                Vec3 ray{(X / kWidth * 2 - 1) / sx_, (Y / kHeight * 2 - 1) / sy_, 1};
                float d = engine::dot(normal, ray);
                if (d < 0) z = plane / d;
            }
            at[size_t(y * (kWidth + 1) + x)] = z;
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto corner = [&](int cx, int cy) { return at[size_t(cy * (kWidth + 1) + cx)]; };
            float z =
                std::max({corner(x, y), corner(x + 1, y), corner(x, y + 1), corner(x + 1, y + 1)});
            float& cell = depth_[size_t(y * kWidth + x)];
            if (z < cell) {
                cell = z;
                any_ = true;
            }
        }
}

bool Occlusion::hidden(const Mat4& pose, Vec3 min, Vec3 max) const {
    if (!any_) return false;
    std::array<Vec3, 8> c = corners(pose, min, max);
    float nearest = kFar, minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar;
    for (Vec3 p : c) {
        if (!(p.z >= near_)) return false;  // reaches the camera
        nearest = std::min(nearest, p.z);
        minX = std::min(minX, cellX(p)), maxX = std::max(maxX, cellX(p));
        minY = std::min(minY, cellY(p)), maxY = std::max(maxY, cellY(p));
    }
    // Every cell the box may touch, edges included.
    int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(kWidth - 1, int(std::floor(maxX)));
    int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(kHeight - 1, int(std::floor(maxY)));
    if (x0 > x1 || y0 > y1) return false;
    // A margin against layers drawn nearer than they lie (markings, shadows) and rounding.
    float limit = nearest * (1 - 2e-3f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!(depth_[size_t(y * kWidth + x)] < limit)) return false;
    return true;
}

}  // namespace client
