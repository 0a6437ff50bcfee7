#pragma once
#include "client/SceneQuery.h"

namespace client {

struct CameraPose {
    Vec3 position;
    engine::Quat rotation;
    float fieldOfView = 60;
};

/// Follows a body from behind: swings round to its heading smoothly, looks further ahead
/// (and pulls back a little) as it speeds up, and never stands inside a solid box or under
/// the ground: a ray from the body to the camera shortens the arm where something is in the
/// way.
class ChaseCamera {
public:
    struct Rest {
        Vec3 offset{0, 3.5f, -7};  // in the body's heading frame: up and behind
        float fieldOfView = 60;
    };

    /// Forgets the follow state: the next update starts at the rest pose.
    void reset() { started_ = false; }
    CameraPose update(engine::GameObject body, const Rest& rest, float dt, const SceneQuery& scene);

    /// How close the camera stays to a surface it is pulled in front of.
    static constexpr float kClearance = 0.45f;
    /// How far every solid stays from the camera, whatever the arm's direction.
    static constexpr float kNearClearance = 0.3f;
    /// The camera never comes nearer the rider than this, metres.
    static constexpr float kLeastArm = 4.0f;
    /// How far the arm swings up over the rider to clear what stands behind, radians, and
    /// in how many steps it looks.
    static constexpr float kMaxSwing = 1.2f;
    static constexpr int kSwingSteps = 8;
    /// How far round to a side it swings in a corner, radians, in steps each way.
    static constexpr float kMaxSide = 1.8f;
    static constexpr int kSideSteps = 6;

private:
    bool started_ = false;
    float yaw_ = 0;  // degrees
    float lookAhead_ = 0;
    Vec3 last_;
    Vec3 lastBody_;
    float arm_ = 1;    // fraction of the arm in use, eased back out after an obstacle
    float swing_ = 0;  // radians the arm is swung up over the rider
    float side_ = 0;   // radians it is swung round to a side
};

}  // namespace client
