// The handling table of docs/riding.md: each selectable bike measured through its controls
// on a flat ground (0-100 km/h, top speed, braking from 20 m/s, coasting, turning radius,
// lean at full lock, and how far the yaw lags behind the lean).
#include <cmath>
#include <cstdio>

#include "scenes/BikeTable.h"
#include "tests/riding/RideFixture.h"

namespace {

using namespace riding_test;

float yawRate(const Ride& r) {
    return r.body->angularVelocity.y;
}
float lean(const Ride& r) {
    Vec3 up = r.bike.rotation().rotate({0, 1, 0});
    Vec3 f = r.bike.rotation().rotate({0, 0, 1});
    Vec3 right{f.z, 0, -f.x};
    return engine::degrees(std::atan2(up.x * right.x + up.z * right.z, up.y));
}

struct Turn {
    float radius = 0, leanDeg = 0, lag = 0;
};
/// Full right lock at a held `v`: the steady turning radius, the lean, and the time from the
/// lean's half-way point to the yaw rate's.
Turn turn(size_t bike, float v) {
    Ride r(selectable(bike));
    r.rideAt(v);
    Turn t;
    Ride::hold(r.right);
    float leanHalf = -1, yawHalf = -1;
    std::vector<float> leans, yaws;
    for (int i = 0; i < 50 * 4; ++i) {
        r.cruise(v);
        r.steps(1);
        leans.push_back(lean(r));
        yaws.push_back(yawRate(r));
    }
    float finalLean = 0, finalYaw = 0;
    for (int i = 150; i < 200; ++i) finalLean += leans[i] / 50, finalYaw += yaws[i] / 50;
    for (int i = 0; i < 200; ++i) {
        if (leanHalf < 0 && std::abs(leans[i]) >= std::abs(finalLean) / 2) leanHalf = i / 50.0f;
        if (yawHalf < 0 && std::abs(yaws[i]) >= std::abs(finalYaw) / 2) yawHalf = i / 50.0f;
    }
    t.radius = std::abs(finalYaw) > 1e-3f ? r.planarSpeed() / std::abs(finalYaw) : 1e9f;
    t.leanDeg = std::abs(finalLean);
    t.lag = yawHalf - leanHalf;
    return t;
}

}  // namespace

int main() {
    std::printf(
        "| bike | 0-100 km/h | top speed | braking from 20 m/s | coasting from 20 m/s | "
        "radius at 5 / 10 / 20 m/s | lean at full lock (20 m/s) | yaw lag behind lean |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (size_t b = 0; b < bikes::kBikes.size(); ++b) {
        float to100 = -1, top = 0;
        {
            Ride r(selectable(b));
            r.settle();
            Ride::hold(r.accelerate);
            for (int i = 0; i < 50 * 60; ++i) {
                r.steps(1);
                if (to100 < 0 && r.motorbike->speed >= 100 / 3.6f) to100 = float(i + 1) / 50;
                top = std::max(top, r.motorbike->speed);
            }
        }
        float braking = 0;
        {
            Ride r(selectable(b));
            r.rideAt(20);
            Ride::letGo(r.accelerate);
            Ride::hold(r.brake);
            Vec3 from = r.bike.position();
            for (int i = 0; i < 50 * 10 && r.motorbike->speed > 0.05f; ++i) r.steps(1);
            braking = (r.bike.position() - from).length();
        }
        float coast = 0;
        {
            Ride r(selectable(b));
            r.rideAt(20);
            Ride::letGo(r.accelerate);
            float v0 = r.motorbike->speed;
            r.seconds(1);
            coast = v0 - r.motorbike->speed;
        }
        Turn t5 = turn(b, 5), t10 = turn(b, 10), t20 = turn(b, 20);
        std::printf(
            "| %zu | %.1f s | %.0f km/h | %.1f m | %.2f m/s in 1 s (%.2f g) | %.1f / %.1f / "
            "%.1f m | %.0f° | %.2f s |\n",
            b, to100, top * 3.6f, braking, coast, coast / 9.81f, t5.radius, t10.radius, t20.radius,
            t20.leanDeg, t20.lag);
    }
    return 0;
}
