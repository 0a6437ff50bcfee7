#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Physics.h"
#include "riding/Vehicle.h"

/// The rideable vehicle on the chassis body it shares an object with: wheels on raycast
/// springs, rear-wheel drive through a torque curve, a steered front, tyres that grip along
/// and across, brakes, a lean into turns held upright by roll stabilisation, pitch control
/// in the air, and a crash (chassis and rider tumble, then the bike is set back on the road
/// it last rode) when it lands far off its wheels.
///
/// It rides whichever of its `vehicles` has its model active (the last such one), so a
/// swap of vehicle models swaps the handling too. With physics off it stands parked.
class Motorbike final : public engine::Behaviour {
    PILLION_BEHAVIOUR(Motorbike)
public:
    // ---- Inputs, read from the input axes at each physics step ----
    float throttle = 0;  ///< 0..1
    float brake = 0;     ///< 0..1; a fresh press at a standstill reverses
    float steer = 0;     ///< -1 (left) .. 1 (right)
    float lean = 0;      ///< in the air: 1 pitches the nose down, -1 up

    // ---- State, for scripts ----
    float speed = 0;  ///< m/s along the heading (negative when reversing)
    bool grounded = false;
    bool crashed = false;

    // ---- Set-up ----
    std::vector<Vehicle> vehicles;
    /// The rider's figure on the bike, thrown clear in a crash.
    engine::GameObject rider;

    // ---- The ridden vehicle's handling (written by the model from its gauges) ----
    float topSpeed = 0;
    float acceleration = 0;
    float cornering = 0;
    float tyreGrip = 0;
    float braking = 0;

    static constexpr float kCrashAngle = 70;   ///< degrees off the ground's normal
    static constexpr float kRecoverAfter = 2;  ///< seconds from crash to setting it back
    static constexpr float kReverseSpeed = 5;  ///< m/s
    static constexpr float kMaxLean = 50;      ///< degrees

    void start() override;
    void fixedUpdate() override;
    void reflect(engine::Reflector& r) override;

    /// The vehicle being ridden (a standard bike when the list has none to offer).
    const Vehicle& ridden() const;

private:
    struct Frame;
    struct Contact {
        bool touching = false;
        engine::Vec3 mount;
        engine::RayHit hit;
        float load = 0;  // suspension force, N
    };

    void ride(engine::RigidBody& body, const Vehicle& vehicle, const Handling& h, float dt);
    void suspend(engine::RigidBody& body, const Frame& f, const Vehicle& v, float dt);
    void grip(engine::RigidBody& body, const Frame& f, const Vehicle& v, const Handling& h,
              float dt);
    void balance(engine::RigidBody& body, const Frame& f, const Vehicle& v, const Handling& h,
                 float dt);
    bool landedBadly(const engine::RigidBody& body, const Frame& f);
    void crash(engine::RigidBody& body);
    void whileCrashed(engine::RigidBody& body, float dt);
    /// Ends a crash: set back upright at rest at the last ground point, or where it is.
    void recover(engine::RigidBody& body, bool toGroundPoint);

    std::vector<Contact> contacts_;
    std::vector<engine::BodyContact> touches_;
    bool allDown_ = false;  // every wheel on the ground this step
    bool brakeHeld_ = false;
    bool reversing_ = false;
    float airTime_ = 0;
    float tippedTime_ = 0;
    float crashTime_ = 0;
    bool haveGroundPoint_ = false;
    engine::Vec3 groundPoint_;
    float groundHeading_ = 0;
    engine::GameObject thrown_;  // the rider's tumbling body during a crash
    engine::Vec3 riderLocalPosition_;
    engine::Quat riderLocalRotation_;
};
