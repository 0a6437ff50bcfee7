#pragma once
/// The bodies of the handle templates (GameObject::get and add, Ref, PartAccess): what a
/// game source needs to use its handles, on a few entry points of the world's that are not
/// templates, so that using a handle does not mean including the world.
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "platform/Behaviour.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Reflection.h"

namespace engine {

/// What `lookUpPart` found: the first matching part, and the object's name when the object
/// is live (null when it is not).
struct PartLookup {
    Component* part = nullptr;
    const std::string* objectName = nullptr;
};
/// The first part of `object` that `matches`, in the order they were added.
PartLookup lookUpPart(WorldId world, Serial object, bool (*matches)(const Component&));
/// Adds a made part to `object` in its world (or, for a handle that names none, the world
/// whose operation is under way); with no world at all, a program error: aborts.
void attachPart(WorldId world, GameObject object, std::unique_ptr<Component> part);

template <class T>
Ref<T> GameObject::get() const {
    PartLookup found = lookUpPart(world_, serial_, [](const Component& c) { return c.is<T>(); });
    if (found.part) return Ref<T>(found.part->serial(), site_);
    // A live object that no field names (a body met in a contact) lends its own name to the
    // missing part, so each such object is its own place.
    if (found.objectName && site_ == 0) return Ref<T>(0, internSite(*found.objectName), world_);
    return Ref<T>(0, site_, world_);
}

template <class T>
T& GameObject::add() const {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    PartInit::init(ref);
    attachPart(world_, *this, std::move(owned));
    return ref;
}

template <class T>
Ref<T>::Ref(T& component) : serial_(component.serial()), world_(ids::world(component.serial())) {}

template <class T>
T* Ref<T>::get() const {
    if (serial_ == 0) return nullptr;
    Component* c = resolveComponent(serial_);
    return c && c->is<T>() ? static_cast<T*>(c) : nullptr;
}

template <class T>
PartAccess<T> Ref<T>::operator->() const {
    if (T* t = get()) return PartAccess<T>(t);
    reportEmptyHandle(world_, site_, partTypeName<T>());
    return PartAccess<T>(world_, site_);
}

template <class T>
T& Ref<T>::operator*() const {
    if (T* t = get()) return *t;
    reportEmptyHandle(world_, site_, partTypeName<T>());
    auto made = std::make_unique<T>();
    PartInit::init(*made);
    if constexpr (std::is_base_of_v<Behaviour, T>) stampSites(T::kTypeName, *made, world_);
    T& standIn = *made;
    keepStandIn(std::move(made));
    return standIn;
}

template <class T>
PartAccess<T>::PartAccess(WorldId world, SiteId) {
    // A detached stand-in of its own absorbs the call; it is never part of any scene.
    ptr_ = ::new (static_cast<void*>(standIn_)) T();
    PartInit::init(*ptr_);
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        // Its own handles are named after its class, so what the game goes on to do through
        // it is reported by field ("Gamecontroller.Slider"), each place once.
        stampSites(T::kTypeName, *ptr_, world ? world : WorldId(0));
    }
    (void)world;
}

template <class T>
PartAccess<T>::~PartAccess() {
    if (static_cast<void*>(ptr_) == static_cast<void*>(standIn_)) ptr_->~T();
}

template <class T>
GameObject Ref<T>::gameObject() const {
    if (T* t = get()) return t->gameObject();
    return GameObject(0, site_, world_);
}

}  // namespace engine
