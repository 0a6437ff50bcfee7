#pragma once
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Handle.h"
#include "platform/Reflection.h"
#include "platform/UiPlace.h"

namespace engine {

/// A part class's identity: one address per class, compared instead of a dynamic_cast.
using TypeId = const void*;
namespace detail {
template <class T>
inline constexpr char typeTag = 0;
}  // namespace detail
template <class T>
constexpr TypeId typeIdOf() {
    return &detail::typeTag<T>;
}

/// Anything attached to a scene object: a behaviour or a built-in part.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The class name scripts and reflection use ("Slider", "Gamecontroller").
    virtual const char* typeName() const = 0;
    GameObject gameObject() const { return GameObject(object_); }
    Serial serial() const { return serial_; }
    /// The exact class of the part (set when it is added or made a stand-in).
    TypeId typeId() const { return typeId_; }
    bool isBehaviour() const { return isBehaviour_; }

    /// True when the part is a T (by its class's id, for a final class).
    template <class T>
    bool is() const;

protected:
    /// The world this part lives in; null for a detached stand-in. The engine's own parts
    /// reach it here; the game's behaviours use their runtime().
    World* world() const { return world_; }

private:
    friend class World;
    friend struct PartInit;
    friend class Sequence;
    friend struct WaitAwaiter;
    World* world_ = nullptr;
    Serial serial_ = 0;
    Serial object_ = 0;
    TypeId typeId_ = nullptr;
    bool isBehaviour_ = false;

protected:
    /// Which callbacks the class overrides (bits of World's callback lists).
    uint8_t callbacks_ = 0;
};

/// Stamps a part's class facts (its id, whether it is a behaviour and which callbacks it
/// has) when it is made: by the world, for a stand-in and for a registry's prototype.
struct PartInit {
    template <class T>
    static void init(T& part);
};

template <class T>
bool Component::is() const {
    if constexpr (std::is_same_v<T, Component>) {
        return true;
    } else if constexpr (std::is_same_v<T, Behaviour>) {
        return isBehaviour_;
    } else if constexpr (std::is_final_v<T>) {
        return typeId_ == typeIdOf<T>();
    } else {
        // A class others derive from: its own instances by id, its subclasses' by the cast.
        return typeId_ == typeIdOf<T>() || dynamic_cast<const T*>(this) != nullptr;
    }
}

/// A call of an operation by name on a behaviour, as a button, slider or delayed call makes.
struct Binding {
    Serial target = 0;  // the behaviour
    std::string op;
    std::vector<Arg> args;
};

/// Text label: text, colour (RGBA 0..1) and an enabled flag (disabled labels are not drawn).
class TextLabel final : public Component {
public:
    static constexpr const char* kTypeName = "Text";
    const char* typeName() const override { return kTypeName; }
    std::string text;
    /// The widest text the label is given while it runs (a distance, a hint), for the
    /// layout check: it must fit the box as well as the text shown now.
    std::string widest;
    float color[4] = {1, 1, 1, 1};
    bool enabled = true;
    float fontSize = 32;
    void setColor(float r, float g, float b, float a) {
        color[0] = r;
        color[1] = g;
        color[2] = b;
        color[3] = a;
    }
};

/// Slider with a value clamped to [min, max]. The value-change bindings run whenever the
/// value actually changes, whoever changed it; setting the same value runs nothing.
class Slider final : public Component {
public:
    static constexpr const char* kTypeName = "Slider";
    const char* typeName() const override { return kTypeName; }
    float value() const { return value_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setValue(float v);
    /// A designer's change: clamps, runs no binding.
    void setValueWithoutNotify(float v);
    void setRange(float min, float max);
    std::vector<Binding> onValueChanged;
    bool interactable = true;

private:
    float clamp(float v) const;
    float min_ = 0, max_ = 1, value_ = 0;
};

class Button final : public Component {
public:
    static constexpr const char* kTypeName = "Button";
    const char* typeName() const override { return kTypeName; }
    bool interactable = true;
    std::vector<Binding> onClick;
    /// Runs the click bindings (the player tapped it; the caller checks it can be tapped).
    void click();
};

class Image final : public Component {
public:
    static constexpr const char* kTypeName = "Image";
    const char* typeName() const override { return kTypeName; }
    float fillAmount = 1;
    float color[4] = {1, 1, 1, 1};
    void setFillAmount(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

/// Animation state machine reduced to what the rules touch: boolean parameters and an
/// on/off switch. Parameters are declared by the scene; setting an undeclared one is a
/// set-up fault.
class Animator final : public Component {
public:
    static constexpr const char* kTypeName = "Animator";
    const char* typeName() const override { return kTypeName; }
    bool enabled = true;
    void declareBool(std::string name, bool initial = false) { params_[std::move(name)] = initial; }
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    bool hasParameter(std::string_view name) const { return params_.find(name) != params_.end(); }
    const std::map<std::string, bool, std::less<>>& parameters() const { return params_; }

private:
    std::map<std::string, bool, std::less<>> params_;
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class RigidBody final : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    const char* typeName() const override { return kTypeName; }
    bool isKinematic = false;
    float mass = 1;
    Vec3 velocity;
    /// World-space turn rate in radians per second (stays zero while rotation is frozen).
    Vec3 angularVelocity;
    /// A frozen body keeps the orientation the scene gives it (probes, walking figures);
    /// a free one turns under torques and contacts.
    bool freezeRotation = true;
    /// Fraction of linear and angular velocity lost per second, as air and bearings would.
    float drag = 0;
    float angularDrag = 0;
    /// Sliding friction of its colliders against others (Coulomb, 0 = ice).
    float friction = 0.8f;
    /// Sweeps the body between steps, so a fast body cannot skip through a thin wall.
    bool continuousCollision = false;
    /// Continuous force and torque applied during the coming physics step (cleared after it).
    Vec3 pendingForce;
    Vec3 pendingTorque;
    /// Every force added so far, summed (what scripts check).
    Vec3 totalForceAdded;
    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    /// A force at a world point: the force, and its torque about the centre of mass.
    void addForceAtPosition(Vec3 f, Vec3 point);
    void addTorque(Vec3 torque) { pendingTorque += torque; }
    /// The centre of mass in world space: the middle of the object's collider.
    Vec3 worldCenterOfMass() const;
};

/// Box collider; a trigger collider makes its object a trigger volume.
class Collider final : public Component {
public:
    static constexpr const char* kTypeName = "Collider";
    const char* typeName() const override { return kTypeName; }
    bool isTrigger = false;
    Vec3 size{1, 1, 1};
    Vec3 center;
};

class AudioSource final : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    const char* typeName() const override { return kTypeName; }
    bool enabled = true;
    std::string clip;
    bool loop = true;
    float volume = 1;
};

/// What the engine sounds of a vehicle follow, published by the vehicle on its own object as
/// it rides: the road speed and how far the throttle is open. The sounds (children of that
/// object) read these, never a behaviour's fields.
class EngineNote final : public Component {
public:
    static constexpr const char* kTypeName = "EngineNote";
    const char* typeName() const override { return kTypeName; }
    float speed = 0;     ///< m/s along the heading (negative when reversing)
    float throttle = 0;  ///< 0..1
};

/// Moves its object along a path of points at `speed` metres per second of scaled time
/// while enabled, facing along the path; loops back to the first point at the end.
class SplineFollower final : public Component {
public:
    static constexpr const char* kTypeName = "SplineFollower";
    const char* typeName() const override { return kTypeName; }
    bool enabled = false;
    std::vector<Vec3> path;
    float speed = 10;
    bool loop = true;
    /// Distance travelled along the path.
    float distance = 0;
    void advance(GameObject self, float scaledDt);
    /// Point on the path at a travelled distance.
    Vec3 pointAt(float d, Vec3* direction = nullptr) const;
    float length() const;
};

class Camera final : public Component {
public:
    static constexpr const char* kTypeName = "Camera";
    const char* typeName() const override { return kTypeName; }
    float fieldOfView = 60;
    /// Among the active cameras the one with the highest depth is drawn from (a cut-scene
    /// camera above the rider's chase camera).
    float depth = 0;
};

/// How the client draws an object: a coloured box, a cylinder, a sphere, or a UI rectangle
/// (placed by `place`, or else in screen fractions: x, y from the bottom left, w, h). Rules
/// never read it.
class Visual final : public Component {
public:
    static constexpr const char* kTypeName = "Visual";
    const char* typeName() const override { return kTypeName; }
    enum class Shape { Box, Cylinder, Sphere, Rect } shape = Shape::Box;
    Vec3 size{1, 1, 1};
    float color[4] = {0.7f, 0.7f, 0.7f, 1};
    float rect[4] = {0, 0, 0, 0};
    UiPlace place;
    UiRole role = UiRole::Plain;
    /// A picture drawn on the rectangle by name ("arrow_left", "throttle", ...), if any.
    std::string icon;
    /// A procedural model the window client draws in place of the plain shape ("motorbike",
    /// "building", "beacon", ...); the shape and size still give its extent. Empty: the shape.
    std::string model;
};

}  // namespace engine
