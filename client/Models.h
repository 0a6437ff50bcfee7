#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "client/Mesh.h"

namespace client {

/// What a scene object looks like, from its Visual's model hint (or its plain shape).
enum class ModelKind : uint8_t {
    Box,
    Cylinder,
    Sphere,
    None,  // drawn as nothing (rule volumes, effect emitters)
    Motorbike,
    Quad,
    Truck,
    Scooter,
    Rider,
    RiderCheering,
    Passenger,
    Person,
    Building,
    Street,
    Ground,
    Barrel,
    FlagPole,
    Deck,
    Ramp,
    Sea,
    Finish,
    Track,
    Corner,
    Stand,
    Gantry,
    StartLine,
    Beacon,
    Landmark,
    Rain,
    Sparks,
    ChevronLeft,  // a corner board, its chevrons pointing the way the track turns
    ChevronRight,
};

ModelKind modelKindOf(std::string_view hint, int shape);
/// Vehicles and the people on them stand on the ground under their body and lean with it.
bool ridesBody(ModelKind kind);
/// Drawn on the ground plane (after the solid geometry, offset in depth against fighting).
bool isGroundLayer(ModelKind kind);

/// How a part of a model moves, frame by frame.
enum class Motion : uint8_t {
    None,
    RearWheel,
    FrontWheel,
    Steer,
    LeftLeg,
    RightLeg,
    LeftArm,
    RightArm
};

struct ModelPart {
    MeshBuilder mesh;
    Motion motion = Motion::None;
    Vec3 pivot;
    /// Wheels: the radius their spin follows.
    float radius = 0;
    bool translucent = false;
    /// Moves with the waves (the sea).
    bool water = false;
    /// Small detail (windows, lamps, trees) left out beyond this distance; 0: always drawn.
    float detailDistance = 0;
    /// 0 solid; higher layers lie on lower ones (road markings on a road on the ground).
    int decal = 0;
    /// A box wholly inside the model's opaque geometry, which closes round it on every side
    /// but the bottom (a building: its own walls and roof, and its neighbours' where they
    /// stand against it): what lies behind it is hidden. Empty if none.
    Bounds solid;
    /// A piece of a model too large to be seen whole (a stretch of the ground): its own
    /// bounds are tested against the view, and it is left out when it is not in view.
    bool piece = false;
    /// Flat on one plane, seen only from its front (windows on a wall): when `facing` is set
    /// (the plane's outward normal; `facingPoint` lies on it), the part is left out while the
    /// camera stands behind the plane, where its faces would all be culled anyway.
    Vec3 facing, facingPoint;
};

/// What a model is made from: the Visual's extent and colour, the object's position (for
/// variety and for what reaches down to the ground) and, for landmarks, which one.
struct ModelParams {
    Vec3 size{1, 1, 1};
    Colour colour;
    Vec3 worldPosition;
    int variant = 0;
    /// The ground only: rectangles (x0, z0, x1, z1 in its own space) that something always
    /// drawn over it covers, such as the streets: the ground leaves them out, as pixels there
    /// would only be hidden again.
    std::vector<std::array<float, 4>> covered;
};

/// The model of a kind, in the object's own space: centred on its Visual's centre, or for
/// kinds that ride a body, from the ground under it with +z forward.
std::vector<ModelPart> buildModel(ModelKind kind, const ModelParams& params);

// The builders by family (one source each).
void buildVehicle(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out);
void buildPerson(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out);
void buildTown(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out);
void buildCourse(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out);
void buildLandmark(const ModelParams& p, std::vector<ModelPart>& out);

/// Bike geometry shared by the model and its animation.
inline constexpr float kWheelRadius = 0.33f;
inline constexpr float kWheelBase = 1.42f;
/// A deterministic hash for variety (window lights, heights, crowd colours).
uint32_t hashOf(Vec3 p, uint32_t salt = 0);

}  // namespace client
