#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

class World;
class Component;
class Behaviour;
class Slider;
class TextLabel;
class Button;
class Image;
class Animator;
class RigidBody;
class Collider;
class AudioSource;
class EngineNote;
class SplineFollower;
class Camera;
template <class T>
class Ref;

/// Objects and parts are named by ids, as Box2D names its bodies: a slot index in the
/// world's dense storage, the slot's generation (a removed object's slot is reused under a
/// new generation, so a handle to it, or to something of an earlier launch, simply reads
/// empty) and the world itself. 0 is no object.
using Serial = uint64_t;
/// A world's id: its slot in the table of live worlds and that slot's generation, so a
/// handle into a world that has gone reads empty even when a newer world takes the slot.
using WorldId = uint16_t;

namespace ids {
constexpr int kIndexBits = 24;
constexpr int kGenerationBits = 24;
constexpr Serial make(WorldId world, uint32_t index, uint32_t generation) {
    return (Serial(world) << (kIndexBits + kGenerationBits)) |
           (Serial(generation & ((1u << kGenerationBits) - 1)) << kIndexBits) |
           Serial(index & ((1u << kIndexBits) - 1));
}
constexpr uint32_t index(Serial s) {
    return uint32_t(s & ((Serial(1) << kIndexBits) - 1));
}
constexpr uint32_t generation(Serial s) {
    return uint32_t((s >> kIndexBits) & ((Serial(1) << kGenerationBits) - 1));
}
constexpr WorldId world(Serial s) {
    return WorldId(s >> (kIndexBits + kGenerationBits));
}
}  // namespace ids

/// The live world with this id; null for 0 or a world that has gone.
World* worldById(WorldId id);

/// A place in the game's set-up that a handle was wired to ("Gamecontroller.lvl1player"),
/// used to report an empty handle once, by name. Interned process-wide.
using SiteId = uint32_t;
SiteId internSite(std::string_view name);
const std::string& siteName(SiteId site);

/// Reports that an empty handle was used at `site`: to the world the handle was wired in,
/// else to the world whose operation is under way; that world traces it once per place.
void reportEmptyHandle(WorldId world, SiteId site, std::string_view what);

/// A handle to a scene object. Copyable and cheap; every operation on an empty handle is
/// reported as a set-up fault and does nothing (reads give neutral values).
class GameObject {
public:
    GameObject() = default;
    GameObject(Serial serial, SiteId site = 0, WorldId world = 0)
        : serial_(serial), site_(site), world_(serial ? ids::world(serial) : world) {}

    /// True while the object exists (also while its removal is pending).
    bool exists() const;
    explicit operator bool() const { return exists(); }
    Serial serial() const { return serial_; }
    SiteId site() const { return site_; }
    void setSite(SiteId site) { site_ = site; }
    /// The world the handle names (the one it was wired in while it is empty).
    WorldId worldId() const { return world_; }
    void setWorld(WorldId world) {
        if (serial_ == 0) world_ = world;
    }
    bool operator==(const GameObject& o) const { return serial_ == o.serial_; }

    const std::string& name() const;
    const std::string& tag() const;
    void setTag(std::string tag) const;
    bool compareTag(std::string_view tag) const { return exists() && this->tag() == tag; }

    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool active) const;

    GameObject parent() const;
    std::vector<GameObject> children() const;
    /// The direct child with this name (or a path "a/b"), empty when there is none.
    GameObject find(std::string_view name) const;

    // World transform (y is up). Euler angles in degrees, applied about Z, X, then Y.
    Vec3 position() const;
    void setPosition(Vec3 p) const;
    Quat rotation() const;
    void setRotation(const Quat& q) const;
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees) const;
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p) const;
    Quat localRotation() const;
    void setLocalRotation(const Quat& q) const;
    Vec3 localScale() const;
    void setLocalScale(Vec3 s) const;
    /// Turns about an axis given in the object's own frame (local) or in world space.
    void rotate(Vec3 axis, float degrees, bool worldSpace = false) const;

    /// Removal takes effect at the end of the frame.
    void destroy() const;
    /// Keeps the (root) object and its children through scene loads.
    void dontDestroyOnLoad() const;

    /// The first part of type T on this object; an empty handle when there is none.
    template <class T>
    Ref<T> get() const;
    /// Adds a part (a behaviour or a UI/physics/audio part) and returns it.
    template <class T>
    T& add() const;

private:
    friend class World;
    bool check(std::string_view what) const;
    Serial serial_ = 0;
    SiteId site_ = 0;
    WorldId world_ = 0;
};

/// Keeps a detached stand-in alive until the outermost operation under way ends.
void keepStandIn(std::unique_ptr<Component> part);

/// The live part a serial names in its own world, or null.
Component* resolveComponent(Serial serial);

/// What `Ref<T>::operator->` hands out: the live part, or (for an empty handle) a fresh
/// detached stand-in of its own that lives to the end of the expression, so that what is
/// written through one empty handle is never read back through another.
template <class T>
class PartAccess {
public:
    explicit PartAccess(T* live) : ptr_(live) {}
    PartAccess(WorldId world, SiteId site);
    PartAccess(const PartAccess&) = delete;
    PartAccess& operator=(const PartAccess&) = delete;
    ~PartAccess();
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    operator T*() const { return ptr_; }  // NOLINT: reads as the part it gives access to

private:
    T* ptr_;
    alignas(T) unsigned char standIn_[sizeof(T)];
};

/// A handle to a part (a behaviour, a slider, an animator, ...) of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(Serial serial, SiteId site = 0, WorldId world = 0)
        : serial_(serial), site_(site), world_(serial ? ids::world(serial) : world) {}
    Ref(T& component);  // NOLINT: a part converts to its handle

    /// The live part, or null.
    T* get() const;
    bool exists() const { return get() != nullptr; }
    explicit operator bool() const { return exists(); }
    /// The live part; when the handle is empty the use is reported once for this place and a
    /// fresh detached stand-in absorbs the call, so a wiring mistake never crashes the game.
    PartAccess<T> operator->() const;
    /// The same, for code that names the part for several statements: an empty handle's
    /// fresh stand-in lives until the outermost operation under way ends (the frame, the
    /// command).
    T& operator*() const;
    GameObject gameObject() const;

    Serial serial() const { return serial_; }
    SiteId site() const { return site_; }
    void setSite(SiteId site) { site_ = site; }
    WorldId worldId() const { return world_; }
    void setWorld(WorldId world) {
        if (serial_ == 0) world_ = world;
    }
    void reset() { serial_ = 0; }
    bool operator==(const Ref& o) const { return serial_ == o.serial_; }

private:
    Serial serial_ = 0;
    SiteId site_ = 0;
    WorldId world_ = 0;
};

/// What every static instance holds, kept apart from its type so that all of them can be
/// set aside at once (see SetAsideStatics).
class StaticSlot {
public:
    virtual Serial heldSerial() const = 0;
    virtual WorldId heldWorld() const = 0;
    virtual void hold(Serial serial, WorldId world) = 0;

protected:
    ~StaticSlot() = default;
};
/// Called by each static instance as it is made (they live for the whole process).
void enrollStatic(StaticSlot* slot);

/// What every static instance of the game holds at one moment.
class StaticsSnapshot {
public:
    /// What they hold now.
    static StaticsSnapshot take();
    /// Every static instance back to what it held when this was taken (one made since
    /// the snapshot reads empty).
    void restore() const;
    /// Every static instance empty.
    static void clearAll();

private:
    struct Held {
        StaticSlot* slot;
        Serial serial;
        WorldId world;
    };
    std::vector<Held> held_;
};

/// While alive, every static instance of the game reads empty; its end puts back what they
/// held. A world run beside the live game (a ride re-run for its ghost or its replay) runs
/// inside one, so its objects never take the live game's instances, nor the live game
/// theirs.
class SetAsideStatics {
public:
    SetAsideStatics() : saved_(StaticsSnapshot::take()) { StaticsSnapshot::clearAll(); }
    ~SetAsideStatics() { saved_.restore(); }
    SetAsideStatics(const SetAsideStatics&) = delete;
    SetAsideStatics& operator=(const SetAsideStatics&) = delete;

private:
    StaticsSnapshot saved_;
};

/// A static instance of the game (`Gamecontroller.instance`): a handle with a fixed name.
template <class T>
class StaticRef : public Ref<T>, private StaticSlot {
public:
    explicit StaticRef(std::string_view name) : Ref<T>(0, internSite(name)) { enrollStatic(this); }
    StaticRef(const StaticRef&) = delete;
    StaticRef& operator=(const StaticRef&) = delete;
    StaticRef& operator=(T& component) {
        SiteId site = this->site();
        Ref<T>::operator=(Ref<T>(component));
        this->setSite(site);
        return *this;
    }

private:
    Serial heldSerial() const override { return this->serial(); }
    WorldId heldWorld() const override { return this->worldId(); }
    void hold(Serial serial, WorldId world) override {
        SiteId site = this->site();
        Ref<T>::operator=(Ref<T>(serial, site, world));
    }
};

}  // namespace engine
