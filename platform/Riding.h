#pragma once
#include <algorithm>
#include <cmath>

#include "platform/Behaviour.h"
#include "platform/World.h"

namespace engine {

/// The rideable bike: turns the rider's throttle and steering into the body's motion, one
/// physics step at a time. A backend (the window client, a built-in rider) writes the two
/// inputs; the rules of the game only ever hold the bike (kinematic) or move it.
class Motorbike final : public Behaviour {
    PILLION_BEHAVIOUR(Motorbike)
public:
    float throttle = 0;  ///< -1 (brake / reverse) .. 1 (full throttle)
    float steer = 0;     ///< -1 (left) .. 1 (right)
    float maxSpeed = 30;     ///< m/s
    float acceleration = 9;  ///< m/s^2 at full throttle
    float turnRate = 75;     ///< degrees per second at full speed and full lock
    float speed = 0;

    void fixedUpdate() override {
        RigidBody* body = gameObject().get<RigidBody>().get();
        if (!body) return;
        if (body->isKinematic) {
            speed = 0;
            return;
        }
        if (throttle == 0 && steer == 0 && std::abs(speed) < 1e-3f) {
            speed = 0;
            return;
        }
        float dt = fixedDeltaTime();
        float drag = speed * 0.35f;
        speed += (std::clamp(throttle, -1.0f, 1.0f) * acceleration - drag) * dt;
        speed = std::clamp(speed, -maxSpeed * 0.3f, maxSpeed);
        float yaw = gameObject().eulerAngles().y;
        yaw += std::clamp(steer, -1.0f, 1.0f) * turnRate * dt * std::min(1.0f, std::abs(speed) / 8);
        gameObject().setEulerAngles({0, yaw, 0});
        float rad = yaw * 0.017453292f;
        body->velocity = {std::sin(rad) * speed, body->velocity.y, std::cos(rad) * speed};
    }

    void reflect(Reflector& r) override {
        r.field("throttle", throttle);
        r.field("steer", steer);
        r.field("maxSpeed", maxSpeed);
        r.field("acceleration", acceleration);
        r.field("turnRate", turnRate);
        r.field("speed", speed);
    }
};

}  // namespace engine
