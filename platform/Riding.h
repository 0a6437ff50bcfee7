#pragma once
#include <algorithm>
#include <cmath>

#include "platform/Behaviour.h"
#include "platform/World.h"

namespace engine {

/// The rideable bike: turns the rider's throttle and steering into the body's motion, one
/// physics step at a time. It reads its inputs from the named input axes (the riding
/// controls held down) at every step; the rules of the game only ever hold the bike
/// (kinematic) or move it.
class Motorbike final : public Behaviour {
    PILLION_BEHAVIOUR(Motorbike)
public:
    float throttle = 0;      ///< 0 .. 1 (full throttle)
    float brake = 0;         ///< 0 .. 1 (brake, then reverse)
    float steer = 0;         ///< -1 (left) .. 1 (right)
    float lean = 0;          ///< -1 (back) .. 1 (forward)
    float maxSpeed = 30;     ///< m/s
    float acceleration = 9;  ///< m/s^2 at full throttle
    float turnRate = 75;     ///< degrees per second at full speed and full lock
    float speed = 0;

    void fixedUpdate() override {
        Input& input = runtime().input();
        throttle = input.axis("throttle");
        brake = input.axis("brake");
        steer = input.axis("steer");
        lean = input.axis("lean");
        RigidBody* body = gameObject().get<RigidBody>().get();
        if (!body) return;
        if (body->isKinematic) {
            speed = 0;
            return;
        }
        float drive = throttle - brake;
        if (drive == 0 && steer == 0 && std::abs(speed) < 1e-3f) {
            speed = 0;
            return;
        }
        float dt = fixedDeltaTime();
        float drag = speed * 0.35f;
        speed += (std::clamp(drive, -1.0f, 1.0f) * acceleration - drag) * dt;
        speed = std::clamp(speed, -maxSpeed * 0.3f, maxSpeed);
        float yaw = gameObject().eulerAngles().y;
        yaw += std::clamp(steer, -1.0f, 1.0f) * turnRate * dt * std::min(1.0f, std::abs(speed) / 8);
        gameObject().setEulerAngles({0, yaw, 0});
        float rad = yaw * 0.017453292f;
        body->velocity = {std::sin(rad) * speed, body->velocity.y, std::cos(rad) * speed};
    }

    void reflect(Reflector& r) override {
        r.field("throttle", throttle);
        r.field("brake", brake);
        r.field("steer", steer);
        r.field("lean", lean);
        r.field("maxSpeed", maxSpeed);
        r.field("acceleration", acceleration);
        r.field("turnRate", turnRate);
        r.field("speed", speed);
    }
};

}  // namespace engine
