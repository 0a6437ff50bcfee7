#include "platform/Math.h"

#include <algorithm>

namespace engine {
namespace {
double wrapDegrees(double d) {
    double r = std::fmod(d, 360.0);
    if (r < 0) r += 360.0;
    // fmod can hand back 360 itself for tiny negative inputs.
    if (r >= 360.0) r -= 360.0;
    return r;
}
/// In [0, 360) as a float too: a double just below 360 rounds up to 360.0f.
float wrapToFloat(double degrees) {
    float f = float(wrapDegrees(degrees));
    return f >= 360.0f ? 0.0f : f;
}
}  // namespace

Quat Quat::fromAxisAngle(Vec3 axis, double degrees) {
    double len =
        std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (len < 1e-12) return identity();
    double half = radians(degrees) * 0.5;
    double s = std::sin(half) / len;
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

Quat Quat::fromEuler(Vec3 degrees) {
    Quat qx = fromAxisAngle({1, 0, 0}, degrees.x);
    Quat qy = fromAxisAngle({0, 1, 0}, degrees.y);
    Quat qz = fromAxisAngle({0, 0, 1}, degrees.z);
    return (qy * qx * qz).normalized();
}

Vec3 Quat::toEuler() const {
    Quat q = normalized();
    // Rotation matrix entries of R = Ry * Rx * Rz.
    double m02 = 2 * (q.x * q.z + q.w * q.y);
    double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    double m12 = 2 * (q.y * q.z - q.w * q.x);
    double m10 = 2 * (q.x * q.y + q.w * q.z);
    double m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    double m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    double m20 = 2 * (q.x * q.z - q.w * q.y);
    double sx = std::clamp(-m12, -1.0, 1.0);
    double ex = std::asin(sx);
    double ey, ez;
    if (std::abs(sx) < 0.9999999) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: Y and Z turn about the same axis; put it all on Y.
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {wrapToFloat(degrees(ex)), wrapToFloat(degrees(ey)), wrapToFloat(degrees(ez))};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
}

Quat Quat::normalized() const {
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n < 1e-15) return identity();
    return {w / n, x / n, y / n, z / n};
}

Vec3 Quat::rotate(Vec3 v) const {
    Quat p{0, v.x, v.y, v.z};
    Quat r = (*this) * p * conjugate();
    return {float(r.x), float(r.y), float(r.z)};
}

double angleBetween(const Quat& a, const Quat& b) {
    Quat d = a.normalized().conjugate() * b.normalized();
    double vec = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // atan2 keeps precision for tiny angles where acos(w) would not.
    double angle = 2.0 * std::atan2(vec, std::abs(d.w));
    return degrees(angle);
}

}  // namespace engine
