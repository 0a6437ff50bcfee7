#pragma once
#include <cmath>
#include <concepts>

namespace engine {

/// Half a turn and a whole one, in radians.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTau = 2 * kPi;
/// The degrees in one radian: `degrees(r)` multiplies by it, `radians(d)` divides by it, in
/// the precision of their argument.
inline constexpr double kDegreesPerRadian = 180 / kPi;

template <std::floating_point T>
constexpr T degrees(T radians) {
    return radians * T(kDegreesPerRadian);
}
template <std::floating_point T>
constexpr T radians(T degrees) {
    return degrees / T(kDegreesPerRadian);
}
/// An angle in degrees brought into [-180, 180] (exactly: a remainder, no rounding).
inline float wrapAngle(float degrees) {
    return std::remainder(degrees, 360.0f);
}
/// `from` moved toward `to` by the share a first-order lag of `rate` per second covers in
/// `dt` seconds: frame-rate independent, never overshooting.
inline float easeToward(float from, float to, float rate, float dt) {
    return from + (to - from) * (1 - std::exp(-rate * dt));
}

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
/// `v` at unit length, or `fallback` where `v` is too short to have a direction.
inline Vec3 normalized(Vec3 v, Vec3 fallback) {
    float l = v.length();
    return l > 1e-6f ? v / l : fallback;
}
/// The heading of a direction about y, in degrees: 0 along +z, 90 along +x.
inline float headingOf(Vec3 direction) {
    return degrees(std::atan2(direction.x, direction.z));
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

/// The heading of a rotation: where its own +z points in the ground plane, as above.
inline float headingOf(const Quat& rotation) {
    return headingOf(rotation.rotate({0, 0, 1}));
}

}  // namespace engine
