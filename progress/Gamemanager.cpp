#include "progress/Gamemanager.h"

#include "platform/World.h"

engine::StaticRef<Gamemanager> Gamemanager::instance{"Gamemanager.instance"};

StoredInt::operator int() const {
    engine::World* w = engine::World::current();
    return w ? w->store().getInt(key_, fallback_) : fallback_;
}

StoredInt& StoredInt::operator=(int value) {
    if (engine::World* w = engine::World::current()) w->store().setInt(key_, value);
    return *this;
}

void Gamemanager::awake() { instance = *this; }

void Gamemanager::reflect(engine::Reflector& r) { r.field("instance", instance); }
