#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "client/Models.h"
#include "client/SceneQuery.h"

namespace client {

/// Where one part of a model lies in the shared index buffer, and how it moves.
struct PartRange {
    int first = 0, count = 0;  // indices
    Motion motion = Motion::None;
    Vec3 pivot;
    float radius = 0;
    bool translucent = false;
    bool water = false;
    int decal = 0;
    float detailDistance = 0;
    bool piece = false;        // tested against the view alone (ModelPart::piece)
    Bounds bounds;             // of this part, in the model's space
    Vec3 facing, facingPoint;  // see ModelPart::facing
};

struct Model {
    std::vector<PartRange> parts;
    Bounds bounds;
    /// Solid boxes inside it that hide what lies behind (see ModelPart::solid); often none.
    std::vector<Bounds> solids;
    /// Vehicles and people get a rim of sky light so that dark paint reads on dark ground.
    bool rim = false;
};

/// How a moving body (the player's bike, a rival) is seen to move, from its pose frame to
/// frame: what turns its wheels, its steering, its lean and the effects at its wheels.
struct BodyMotion {
    engine::GameObject body;
    Vec3 lastPosition;
    float lastHeading = 0;
    float speed = 0;         // m/s along the ground, signed by the heading
    float accel = 0;         // m/s^2, smoothed
    float turnRate = 0;      // degrees per second, smoothed
    float wheelTurn = 0;     // radians the wheels have turned
    float lean = 0;          // degrees, to the right positive
    float steer = 0;         // degrees of the front wheel
    float groundOffset = 0;  // the collider's bottom below the body's origin (local y)
    bool airborne = false;
    bool seen = false;
};

/// One drawn object and what it needs from frame to frame.
struct Entry {
    engine::GameObject object;
    engine::Visual* visual = nullptr;
    ModelKind kind = ModelKind::Box;
    int model = -1;
    int body = -1;  // index into bodies, for kinds that ride one
    engine::Animator* animator = nullptr;
    float walked = 0;  // seconds of walking
    Vec3 groundedAt;   // a standing figure's feet, once found
    Vec3 groundedFrom{1e30f, 0, 0};
};

/// The scene as the client draws it: every object with a Visual mapped to a model, the
/// models' geometry in one buffer, and the motion of the bodies they ride. Rebuilt when the
/// scene changes; after that a frame allocates nothing.
class SceneView {
public:
    /// Rescans the world when its objects changed; true when the geometry changed. Vertices
    /// shared by a part's faces are stored once and drawn by index.
    bool sync(engine::World& world, std::vector<Vertex>& geometry, std::vector<uint32_t>& indices);
    void updateBodies(float dt, const SceneQuery& scene);
    void updateFigures(float dt, const SceneQuery& scene);

    std::vector<Entry>& entries() { return entries_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<Model>& models() const { return models_; }
    const std::vector<BodyMotion>& bodies() const { return bodies_; }
    const std::vector<engine::GameObject>& cameras() const { return cameras_; }
    /// The player's body (tagged "Player"), which figures face and walk to.
    engine::GameObject player() const { return player_; }

private:
    int modelFor(const Entry& e, std::vector<Vertex>& geometry, std::vector<uint32_t>& indices,
                 bool& grew);
    int bodyFor(engine::GameObject o);

    std::vector<Entry> entries_;
    /// The streets' rectangles in the world (x0, z0, x1, z1), a little inside their edges:
    /// the ground under them is always covered by them.
    std::vector<std::array<float, 4>> streets_;
    std::vector<Model> models_;
    std::map<std::string, int> modelIndex_;
    std::vector<BodyMotion> bodies_;
    std::vector<engine::GameObject> cameras_;
    engine::GameObject player_;
    bool grewOnSwitch_ = false;
    size_t seenObjects_ = 0;
    engine::WorldId seenWorld_ = 0;
    std::string seenScene_;
};

}  // namespace client
