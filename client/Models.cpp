/*
 * Turns a model hint into a ModelKind, and a ModelKind into mesh parts. The hint goes through
 * modelKindOf, and the resulting kind through buildModel, which makes the plain solids itself and
 * passes the other drawn kinds to the builder of their family, along with the list that builder
 * adds its parts to. The two kind tests sort kinds for placing and drawing, and hashOf gives
 * variety that repeats for the same position. Nothing is remembered between calls.
 */
#include "client/Models.h"

#include <cmath>
#include <cstring>

namespace client {

namespace {
struct Named {
    const char* name;
    ModelKind kind;
};
// Hints must match these names exactly, case included. Box, Cylinder, Sphere and Landmark have no
// entry, because modelKindOf picks them by shape or prefix.
constexpr Named kNames[] = {
    {"none", ModelKind::None},
    {"motorbike", ModelKind::Motorbike},
    {"quad", ModelKind::Quad},
    {"truck", ModelKind::Truck},
    {"scooter", ModelKind::Scooter},
    {"rider", ModelKind::Rider},
    {"rider_cheering", ModelKind::RiderCheering},
    {"passenger", ModelKind::Passenger},
    {"person", ModelKind::Person},
    {"building", ModelKind::Building},
    {"street", ModelKind::Street},
    {"ground", ModelKind::Ground},
    {"barrel", ModelKind::Barrel},
    {"flagpole", ModelKind::FlagPole},
    {"deck", ModelKind::Deck},
    {"ramp", ModelKind::Ramp},
    {"sea", ModelKind::Sea},
    {"finish", ModelKind::Finish},
    {"track", ModelKind::Track},
    {"corner", ModelKind::Corner},
    {"stand", ModelKind::Stand},
    {"gantry", ModelKind::Gantry},
    {"startline", ModelKind::StartLine},
    {"beacon", ModelKind::Beacon},
    {"rain", ModelKind::Rain},
    {"sparks", ModelKind::Sparks},
    {"chevron_left", ModelKind::ChevronLeft},
    {"chevron_right", ModelKind::ChevronRight},
};
}  // namespace

ModelKind modelKindOf(std::string_view hint, int shape) {
    if (hint.empty())
        return shape == 1 ? ModelKind::Cylinder : shape == 2 ? ModelKind::Sphere : ModelKind::Box;
    // Only the prefix counts here; the rest of the hint is dropped, so which landmark to build has
    // to reach the builder through ModelParams.
    if (hint.rfind("landmark:", 0) == 0) return ModelKind::Landmark;
    for (const Named& n : kNames)
        if (hint == n.name) return n.kind;
    return shape == 1 ? ModelKind::Cylinder : ModelKind::Box;
}

bool ridesBody(ModelKind k) {
    switch (k) {
        case ModelKind::Motorbike:
        case ModelKind::Quad:
        case ModelKind::Truck:
        case ModelKind::Scooter:
        case ModelKind::Rider:
        case ModelKind::RiderCheering:
        case ModelKind::Passenger:
            return true;
        default:
            return false;
    }
}

bool isGroundLayer(ModelKind k) {
    return k == ModelKind::Ground || k == ModelKind::Street || k == ModelKind::Track ||
           k == ModelKind::Corner || k == ModelKind::StartLine;
}

uint32_t hashOf(Vec3 p, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (float f : {p.x, p.y, p.z}) {
        // Rounding to tenths makes nearby positions hash alike: 1.18 and 1.23 both become 12.
        int32_t i = int32_t(std::lround(f * 10));
        uint32_t u;
        std::memcpy(&u, &i, 4);
        h = (h ^ u) * 16777619u;
        // Folds high bits into the low ones, which matter to callers that take a small modulo.
        h ^= h >> 13;
    }
    return h * 2654435761u;
}

std::vector<ModelPart> buildModel(ModelKind kind, const ModelParams& p) {
    std::vector<ModelPart> parts;
    switch (kind) {
        case ModelKind::None:
        case ModelKind::Rain:
        case ModelKind::Sparks:
            break;
        case ModelKind::Box: {
            parts.emplace_back().mesh.box({}, p.size, p.colour, MeshBuilder::kAllFaces);
            break;
        }
        case ModelKind::Cylinder: {
            // The wider horizontal side sets the radius: 3 by 5 gives 2.5, which is over 2 and so
            // takes 16 rather than 10.
            float r = std::max(p.size.x, p.size.z) * 0.5f;
            parts.emplace_back().mesh.cylinder({0, -p.size.y / 2, 0}, {0, p.size.y / 2, 0}, r,
                                               r > 2 ? 16 : 10, p.colour);
            break;
        }
        case ModelKind::Sphere:
            parts.emplace_back().mesh.ball({}, p.size * 0.5f, p.colour, 6, 10);
            break;
        case ModelKind::Motorbike:
        case ModelKind::Quad:
        case ModelKind::Truck:
        case ModelKind::Scooter:
            buildVehicle(kind, p, parts);
            break;
        case ModelKind::Rider:
        case ModelKind::RiderCheering:
        case ModelKind::Passenger:
        case ModelKind::Person:
            buildPerson(kind, p, parts);
            break;
        case ModelKind::Building:
        case ModelKind::Street:
        case ModelKind::Ground:
        case ModelKind::Barrel:
        case ModelKind::FlagPole:
            buildTown(kind, p, parts);
            break;
        case ModelKind::Landmark:
            buildLandmark(p, parts);
            break;
        // Kinds not listed above land here, and buildCourse adds nothing for one it has no case
        // for, so a new ModelKind left out of both switches gives an empty model, not an error.
        default:
            buildCourse(kind, p, parts);
            break;
    }
    return parts;
}

}  // namespace client
