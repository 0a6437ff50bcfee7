#pragma once
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Physics.h"
#include "riding/Vehicle.h"

/// A place on the course a fallen or lost bike is set back on: flat ground, facing along
/// the course. It counts while `level` (when given) is active in the hierarchy.
struct RecoverySpot {
    engine::Vec3 position;
    float heading = 0;  ///< degrees about y; 0 faces +z
    engine::GameObject level;
};

/// The rideable vehicle on the chassis body it shares an object with: wheels on raycast
/// springs, rear-wheel drive through a torque curve, a steered front, tyres that grip along
/// and across, brakes, a lean into turns held upright by roll stabilisation, pitch control
/// in the air, and a crash (chassis and rider tumble, then the bike is set back on the road
/// it last rode) when it lands far off its wheels.
///
/// A bike that is lost (below `floor`, outside the level's area) or perched (off its wheels,
/// not crashed and not moving up or down for `kPerchedAfter` seconds) while the level is
/// played is rescued: set back on the nearest recovery spot behind where it last rode, as a
/// crash's recovery sets it, with a flash. No rescue runs while a level's end panel shows
/// or while the level holds the bike; a held bike stands at rest.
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
    /// Degrees the ridden model pitches nose down on its springs (braking), negative nose
    /// up (the throttle squatting the rear).
    float dive = 0;
    /// Times the bike was set back on the course (crash recoveries and rescues).
    int recoveries = 0;
    int rescues = 0;

    // ---- Set-up ----
    std::vector<Vehicle> vehicles;
    /// The rider's figure on the bike, thrown clear in a crash.
    engine::GameObject rider;
    /// Where a crashed or lost bike may be set back; with none, it is set back where it last
    /// rode on all its wheels.
    std::vector<RecoverySpot> spots;
    /// Below this height the bike has left the level's ground.
    float floor = -1e9f;
    /// The level's area in the ground plane (x, z); empty (min above max) for none.
    engine::Vec3 areaMin{1, 0, 1};
    engine::Vec3 areaMax{-1, 0, -1};
    /// While any of these shows (a level's end panels) the level is over: no rescue.
    std::vector<engine::GameObject> endPanels;
    /// True while one of the level's end panels shows: the level is over.
    bool levelEnded() const;
    /// Shown for a moment when the bike is set back (a screen flash).
    engine::GameObject flash;

    // ---- The ridden vehicle's handling (written by the model from its gauges) ----
    float topSpeed = 0;
    float acceleration = 0;
    float cornering = 0;
    float tyreGrip = 0;
    float braking = 0;

    static constexpr float kCrashAngle = 70;       ///< degrees off the ground's normal
    static constexpr float kRecoverAfter = 2;      ///< seconds from crash to setting it back
    static constexpr int kCrashVibration = 150;    ///< milliseconds the device buzzes at a crash
    static constexpr float kReverseSpeed = 5;      ///< m/s
    static constexpr float kMaxLean = 50;          ///< degrees
    static constexpr float kPerchedAfter = 2;      ///< seconds off its wheels, standing still
    static constexpr float kHardHit = 9;           ///< m/s into a wall that throws the rider
    static constexpr float kFlashTime = 0.35f;     ///< seconds
    static constexpr float kSteerRamp = 0.15f;     ///< seconds from centre to full lock
    static constexpr float kRollGain = 10;         ///< per second: how fast the lean closes in
    static constexpr float kRollRate = 4;          ///< radians a second: the fastest lean
    static constexpr float kTightestTurn = 4;      ///< metres: the least radius of a leaned turn
    static constexpr float kEngineBraking = 1.6f;  ///< m/s^2 off the throttle
    static constexpr float kDivePerG = 5;          ///< degrees the bike pitches per g of braking
    static constexpr float kLeanBrakeCost = 0.3f;  ///< grip lost braking at full lean
    static constexpr float kKerbNudge = 3;  ///< degrees a kerb turns a wheel running along it

    void start() override;
    void fixedUpdate() override;
    void reflect(engine::Reflector& r) override;

    /// The vehicle being ridden (a standard bike when the list has none to offer).
    const Vehicle& ridden() const;

private:
    /// Where the engine sounds read the speed and the throttle, when the bike has one.
    engine::Ref<engine::EngineNote> note_;
    struct Frame;
    struct Contact {
        bool touching = false;
        engine::Vec3 mount;
        engine::RayHit hit;
        float load = 0;            // suspension force, N
        bool wasTouching = false;  // the step before
        float lastHeight = 0;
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
    /// Ends a crash: set back upright at rest on the course behind the last ground point,
    /// or where it is.
    void recover(engine::RigidBody& body, bool toGroundPoint);
    /// Lost or perched while the level is played: true when it must be rescued.
    bool needsRescue(const engine::RigidBody& body, float dt);
    /// Walls, barriers and buildings: a hard head-on hit crashes, a glancing one slides
    /// along, and no wall lifts or flips the bike. True when it crashed.
    bool meetWalls(engine::RigidBody& body, const Frame& f);
    /// The recovery spot to set the bike back on, or null for none that stands clear.
    const RecoverySpot* spotFor(engine::Vec3 where, engine::Vec3 heading,
                                engine::Vec3& ground) const;
    bool standsClear(engine::Vec3 at, float heading, engine::Vec3& ground) const;
    void heldStill(engine::RigidBody& body);
    void weigh(const Vehicle& vehicle, float dt);
    /// A kerb under the front wheel: a nudge along it, the stronger the shallower the angle.
    void feelKerbs(engine::RigidBody& body, const Frame& f, const Vehicle& v);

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
    float perchedTime_ = 0;
    float steerState_ = 0;  // where the bars are, -1..1
    float lastSpeed_ = 0;
    bool haveSpot_ = false;
    engine::Vec3 lastSpot_;                                // the spot it was last set back on
    mutable std::vector<std::pair<float, size_t>> order_;  // spots by preference, reused
    float flashLeft_ = 0;
    engine::Vec3 lastVelocity_;
    engine::Vec3 lastAngular_;
    engine::GameObject thrown_;  // the rider's tumbling body during a crash
    engine::Vec3 riderLocalPosition_;
    engine::Quat riderLocalRotation_;
};
