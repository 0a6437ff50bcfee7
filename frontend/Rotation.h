#pragma once
#include "platform/Behaviour.h"
#include "platform/Input.h"

/// A point in screen pixels, as a touch record holds it.
struct TouchPoint {
    float x = 0;
    float y = 0;

    void reflect(engine::Reflector& r) {
        r.field("x", x);
        r.field("y", y);
    }
};

/// A touch as a behaviour keeps it between frames: finger, position, movement since the
/// previous frame and phase. The empty record is at (0, 0).
struct TouchRecord {
    int fingerId = 0;
    TouchPoint position;
    TouchPoint deltaPosition;
    /// The phase as its `engine::TouchPhase` number (began 0, moved 1, stationary 2, ended 3,
    /// canceled 4).
    int phase = 0;

    static TouchRecord of(const engine::Touch& touch);
    void reflect(engine::Reflector& r) {
        r.field("fingerId", fingerId);
        r.field("position", position);
        r.field("deltaPosition", deltaPosition);
        r.field("phase", phase);
    }
};

/// Spins its own object about its local vertical axis at a steady rate.
class PlayerRotation : public engine::Behaviour {
    PILLION_BEHAVIOUR(PlayerRotation)
public:
    /// Quarter turns per second of scaled time.
    float Speed = 0;

    void update() override;
    void reflect(engine::Reflector& r) override { r.field("Speed", Speed); }
};

/// A touch area that turns `player` a fixed step per frame while a finger held down on it
/// drags sideways.
class RotatePlayer : public engine::Behaviour {
    PILLION_BEHAVIOUR(RotatePlayer)
public:
    static constexpr float kStepDegrees = 5;

    TouchRecord touch;
    engine::GameObject player;
    bool pressed = false;

    void onPointerDown() override { pressed = true; }
    void onPointerUp() override { pressed = false; }
    void update() override;
    void reflect(engine::Reflector& r) override;
};

/// Orbits a camera from drags anywhere on the screen, once per physics step, by an amount
/// that grows with the finger's distance from where the drag began.
class Rotator : public engine::Behaviour {
    PILLION_BEHAVIOUR(Rotator)
public:
    TouchRecord initTouch;
    engine::Ref<engine::Camera> cam;
    float rotX = 0;
    float rotY = 0;
    float rotspeed = 0.5f;
    float dir = -1;

    void start() override;
    void fixedUpdate() override;
    void reflect(engine::Reflector& r) override;
};
