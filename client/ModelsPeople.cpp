// People: the rider seated with hands on the bars, the passenger behind, and standing
// figures whose legs and arms swing for the walk.
#include "client/Models.h"

namespace client {

namespace {

constexpr Colour kSkin{0.93f, 0.74f, 0.6f};
constexpr Colour kJeans{0.18f, 0.24f, 0.42f};
constexpr Colour kBoot{0.12f, 0.09f, 0.07f};
constexpr Colour kHair{0.25f, 0.16f, 0.1f};
constexpr Colour kHelmet{0.96f, 0.96f, 0.94f};
constexpr Colour kHelmetStripe{0.9f, 0.15f, 0.12f};
constexpr Colour kVisor{0.08f, 0.1f, 0.14f};

void limb(MeshBuilder& m, Vec3 a, Vec3 b, float r, Colour c) {
    m.cylinder(a, b, r, 6, c);
}

/// Lifts very dark clothing so the figure reads against a dark road.
Colour clothOf(Colour c) {
    // Green weighs most in this brightness. A grey of 0.1 falls below 0.15 and becomes 0.2, 0.2,
    // 0.24, slightly blue; brighter cloth is returned unchanged.
    float l = 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
    return l < 0.15f ? Colour{c.r + 0.1f, c.g + 0.1f, c.b + 0.14f} : c;
}

void helmet(MeshBuilder& m, Vec3 at) {
    m.ball(at, {0.15f, 0.15f, 0.16f}, kHelmet, 4, 8);
    m.box(at + Vec3{0, 0.13f, 0}, {0.05f, 0.04f, 0.3f}, kHelmetStripe);
    // The visor sits towards +z, the way the figure faces.
    m.box(at + Vec3{0, 0.0f, 0.12f}, {0.2f, 0.08f, 0.1f}, kVisor);
}

void head(MeshBuilder& m, Vec3 at) {
    m.ball(at, {0.11f, 0.13f, 0.12f}, kSkin, 4, 8);
    m.ball(at + Vec3{0, 0.05f, -0.02f}, {0.12f, 0.09f, 0.12f}, kHair, 3, 8);
}

/// A seated figure: hips on the seat, feet on the pegs, hands at `hands` (x mirrored).
void seated(MeshBuilder& m, Vec3 hip, Vec3 knee, Vec3 foot, Vec3 shoulder, Vec3 hands, Colour cloth,
            bool withHelmet) {
    // The joints are given once with positive x and mirrored here, so both sides share one pose.
    for (float s : {-1.0f, 1.0f}) {
        Vec3 h{hip.x * s, hip.y, hip.z}, k{knee.x * s, knee.y, knee.z},
            f{foot.x * s, foot.y, foot.z};
        limb(m, h, k, 0.08f, kJeans);
        limb(m, k, f, 0.065f, kJeans);
        m.box(f + Vec3{0, -0.03f, 0.05f}, {0.1f, 0.09f, 0.22f}, kBoot);
        Vec3 sh{shoulder.x * s, shoulder.y, shoulder.z}, hand{hands.x * s, hands.y, hands.z};
        // Moving the midpoint outwards and down bends the arm. For the rider, the middle at 0.265,
        // 1.3 becomes an elbow at 0.325, 1.22.
        Vec3 elbow = (sh + hand) * 0.5f + Vec3{0.06f * s, -0.08f, 0};
        limb(m, sh, elbow, 0.06f, cloth);
        limb(m, elbow, hand, 0.05f, cloth);
        // A helmeted figure gets dark gloves, a bareheaded one bare hands.
        m.ball(hand, {0.05f, 0.05f, 0.05f}, withHelmet ? kBoot : kSkin, 2, 5);
    }
    Vec3 pelvis{0, hip.y, hip.z};
    Vec3 neck{0, shoulder.y + 0.04f, shoulder.z};
    m.cylinder(pelvis + Vec3{0, -0.02f, 0}, neck, 0.17f, 7, cloth);
    m.box((pelvis + neck) * 0.5f + Vec3{0, 0, 0.01f}, {0.36f, 0.08f, 0.3f}, cloth * 0.75f);
    // Puts the head 0.3 past the neck along the line of the back, so it leans with the body; the
    // rider's lands near y 1.79, z 0.28. Pelvis and neck must not coincide, or the length divided
    // by is zero.
    Vec3 top = neck + (neck - pelvis) * (0.3f / (neck - pelvis).length());
    if (withHelmet)
        helmet(m, top);
    else
        head(m, top);
}

void standing(const ModelParams& p, std::vector<ModelPart>& out) {
    Colour shirt = clothOf(p.colour);
    // Finish the body before the loop: appending the limbs may move the vector's storage, after
    // which `body` and `m` no longer refer to it.
    ModelPart& body = out.emplace_back();
    MeshBuilder& m = body.mesh;
    m.cylinder({0, 0.88f, 0}, {0, 1.45f, 0}, 0.17f, 7, shirt);
    m.box({0, 0.9f, 0}, {0.34f, 0.14f, 0.22f}, kJeans);
    limb(m, {0, 1.45f, 0}, {0, 1.52f, 0}, 0.05f, kSkin);
    head(m, {0, 1.63f, 0});
    for (float s : {-1.0f, 1.0f}) {
        ModelPart& leg = out.emplace_back();
        leg.motion = s < 0 ? Motion::LeftLeg : Motion::RightLeg;
        // The pivot is the hip and the leg's own upper end, so the swing opens no gap there. The
        // arm does the same at the shoulder.
        leg.pivot = {0.1f * s, 0.88f, 0};
        limb(leg.mesh, leg.pivot, {0.1f * s, 0.08f, 0}, 0.075f, kJeans);
        leg.mesh.box({0.1f * s, 0.05f, 0.05f}, {0.11f, 0.1f, 0.25f}, kBoot);
        // The leg is complete by now because this append may invalidate its reference.
        ModelPart& arm = out.emplace_back();
        arm.motion = s < 0 ? Motion::LeftArm : Motion::RightArm;
        arm.pivot = {0.23f * s, 1.4f, 0};
        limb(arm.mesh, arm.pivot, {0.26f * s, 0.9f, 0}, 0.055f, shirt);
        arm.mesh.ball({0.26f * s, 0.86f, 0}, {0.05f, 0.06f, 0.05f}, kSkin, 2, 5);
    }
}

}  // namespace

void buildPerson(ModelKind kind, const ModelParams& p, std::vector<ModelPart>& out) {
    Colour cloth = clothOf(p.colour);
    switch (kind) {
        case ModelKind::Rider:
            // Points are hip, knee, foot, shoulder and hands. The figure is one part with no
            // motion of its own.
            seated(out.emplace_back().mesh, {0.12f, 1.0f, -0.22f}, {0.2f, 0.86f, 0.18f},
                   {0.2f, 0.42f, 0.0f}, {0.2f, 1.5f, 0.12f}, {0.33f, 1.1f, 0.52f}, cloth, true);
            break;
        case ModelKind::RiderCheering:
            // Legs as for the rider; the shoulders move up and back, and the hands go to 2.25,
            // above the head at about 1.94.
            seated(out.emplace_back().mesh, {0.12f, 1.0f, -0.22f}, {0.2f, 0.86f, 0.18f},
                   {0.2f, 0.42f, 0.0f}, {0.2f, 1.6f, -0.15f}, {0.4f, 2.25f, -0.05f}, cloth, true);
            break;
        case ModelKind::Passenger:
            seated(out.emplace_back().mesh, {0.13f, 1.04f, 0.05f}, {0.22f, 0.9f, 0.42f},
                   {0.22f, 0.5f, 0.3f}, {0.19f, 1.52f, 0.1f}, {0.17f, 1.22f, 0.5f}, cloth, false);
            break;
        default:
            // Takes p rather than `cloth` since it lifts the colour itself; lifting twice could
            // brighten dark clothes too far.
            standing(p, out);
            break;
    }
}

}  // namespace client
