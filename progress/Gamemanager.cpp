/*
 * Gives the game's progress counters their storage: reading or assigning a StoredInt goes through
 * its owner's runtime to the key-value store, and awake publishes the object that other scripts
 * reach through instance.
 */
#include "progress/Gamemanager.h"

#include "platform/Handles.h"
#include "platform/KeyValueStore.h"

engine::StaticRef<Gamemanager> Gamemanager::instance{"Gamemanager.instance"};

StoredInt::operator int() const {
    // Without a runtime there is no store to ask, so the fallback answers: UnlockedLevel then
    // reads 1.
    engine::Runtime runtime = owner_->runtime();
    return runtime ? runtime.store().getInt(key_, fallback_) : fallback_;
}

StoredInt& StoredInt::operator=(int value) {
    if (engine::Runtime runtime = owner_->runtime()) runtime.store().setInt(key_, value);
    return *this;
}

void Gamemanager::awake() {
    instance = *this;
}

void Gamemanager::reflect(engine::Reflector& r) {
    r.field("instance", instance);
    // The properties, each read and written straight through to its key.
    r.field("Selectedlevel", Selectedlevel);
    r.field("UnlockedLevel", UnlockedLevel);
    r.field("StuntSelectedlevel", StuntSelectedlevel);
    // The reflected name differs from the stored key, which is "StuntUnlocked".
    r.field("StuntUnlockedlevel", StuntUnlockedlevel);
    r.field("RaceSelectedlevel", RaceSelectedlevel);
    r.field("RaceUnlockedlevel", RaceUnlockedlevel);
    r.field("SelectedVehicle", SelectedVehicle);
    r.field("Unlockedplayer1", Unlockedplayer1);
    r.field("Unlockedplayer2", Unlockedplayer2);
    r.field("Unlockedplayer3", Unlockedplayer3);
    r.field("TotalEarning", TotalEarning);
    r.field("okybtn", okybtn);
}
