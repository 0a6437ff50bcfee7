#pragma once
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 up() { return {0, 1, 0}; }
};

inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// A rotation. Held in double so that orientations compare to a thousandth of a degree.
struct Quat {
    double w = 1, x = 0, y = 0, z = 0;

    static Quat identity() { return {}; }
    static Quat fromAxisAngle(Vec3 axis, double degrees);
    /// Euler angles in degrees, applied about Z, then X, then Y (y is up).
    static Quat fromEuler(Vec3 degrees);
    /// Euler angles in degrees, each read back in [0, 360).
    Vec3 toEuler() const;
    Quat operator*(const Quat& o) const;
    Quat conjugate() const { return {w, -x, -y, -z}; }
    Quat normalized() const;
    Vec3 rotate(Vec3 v) const;
};

/// The angle in degrees between two orientations (0 to 180).
double angleBetween(const Quat& a, const Quat& b);

}  // namespace engine
