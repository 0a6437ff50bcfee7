/*
 * Builds the matrices that place objects and set up the camera, and tests spheres against what the
 * camera sees. Matrices act on column vectors, so in a product the right-hand factor applies
 * first, and a projection times a view gives the matrix Frustum takes its planes from.
 */
#pragma once
#include <array>
#include <cmath>

#include "platform/Math.h"

namespace client {

/// A column-major 4x4 matrix, as GL reads it.
struct Mat4 {
    // Row r of column c is at c * 4 + r, which puts a translation in 12 to 14. A default matrix is
    // all zeros, not the identity.
    std::array<float, 16> m{};

    static Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[size_t(k * 4 + row)] * o.m[size_t(c * 4 + k)];
                r.m[size_t(c * 4 + row)] = s;
            }
        return r;
    }
    // Ignores the bottom row and does not divide by w, so it suits poses and views but not a
    // perspective matrix.
    engine::Vec3 point(engine::Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    /// Rotation and translation of a pose.
    static Mat4 pose(const engine::Quat& q, engine::Vec3 p) {
        engine::Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
        Mat4 r = identity();
        r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
        r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
        r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
        r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z;
        return r;
    }
    static Mat4 translation(engine::Vec3 p) {
        Mat4 r = identity();
        r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z;
        return r;
    }
    /// Turning by `radians` about a unit axis through `pivot`.
    static Mat4 rotationAbout(engine::Vec3 pivot, engine::Vec3 axis, float radians) {
        engine::Quat q = engine::Quat::fromAxisAngle(axis, engine::degrees(double(radians)));
        // Read from the right: the pivot moves to the origin, the turn happens there, and the
        // pivot moves back, so it stays where it was.
        return translation(pivot) * pose(q, {}) * translation(-pivot);
    }
    // Depth runs from -1 at the near plane to 1 at the far one. With near 1 and far 3, m[10] is -2
    // and m[14] is -3, so z = -3 gives 6 - 3 = 3, and dividing by w = 3 gives 1. The two distances
    // must differ.
    static Mat4 perspective(float fovDeg, float aspect, float nearZ, float farZ) {
        float f = 1.0f / std::tan(engine::radians(fovDeg * 0.5f));
        Mat4 r;
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (farZ + nearZ) / (nearZ - farZ);
        r.m[11] = -1;
        r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
        return r;
    }
    /// The inverse of a camera's pose with z flipped: the scene looks along +z, GL along -z.
    static Mat4 view(const engine::Quat& q, engine::Vec3 p) {
        // The conjugate undoes the rotation only for a unit quaternion.
        engine::Quat inv = q.conjugate();
        engine::Vec3 x = inv.rotate({1, 0, 0}), y = inv.rotate({0, 1, 0}),
                     z = inv.rotate({0, 0, 1});
        Mat4 r = identity();
        r.m[0] = x.x, r.m[1] = x.y, r.m[2] = -x.z;
        r.m[4] = y.x, r.m[5] = y.y, r.m[6] = -y.z;
        r.m[8] = z.x, r.m[9] = z.y, r.m[10] = -z.z;
        engine::Vec3 t = inv.rotate(-p);
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = -t.z;
        return r;
    }
};

/// The six planes of a view-projection's frustum, for sphere tests.
struct Frustum {
    float plane[6][4];
    explicit Frustum(const Mat4& vp) {
        const auto& m = vp.m;
        auto row = [&](int r, int c) { return m[size_t(c * 4 + r)]; };
        for (int i = 0; i < 6; ++i) {
            int axis = i / 2;
            float sign = i % 2 ? -1.0f : 1.0f;
            float len = 0;
            for (int c = 0; c < 4; ++c) {
                // Clip space keeps -w <= x <= w and likewise y and z, so the bottom row plus or
                // minus an axis row gives planes facing inwards: left, right, bottom, top, near,
                // far.
                plane[i][c] = row(3, c) + sign * row(axis, c);
                if (c < 3) len += plane[i][c] * plane[i][c];
            }
            // Unit normals make the plane sums true distances, which sees can compare with a
            // radius.
            len = std::sqrt(len);
            for (float& v : plane[i]) v /= len;
        }
    }
    // A sphere of radius 2 whose centre is 1.5 outside a plane is kept, and one 2.5 outside is
    // rejected. Near the frustum's corners a sphere wholly outside may still pass.
    bool sees(engine::Vec3 c, float radius) const {
        for (const auto& p : plane)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
        return true;
    }
};

}  // namespace client
