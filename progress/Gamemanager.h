#pragma once
#include <climits>

#include "platform/Behaviour.h"

class Gamemanager;

/// A 32-bit counter in the key-value store: every read reads the key at that moment (its
/// default when absent), every write writes it at once. Nothing is cached.
class StoredInt {
public:
    /// Scripts and reflection see it as the plain integer it stands for.
    using ReflectsAsInt = int;
    /// A counter of `owner`'s store; a detached owner (a stand-in) reads `fallback` and
    /// writes nowhere.
    StoredInt(const Gamemanager* owner, const char* key, int fallback)
        : owner_(owner), key_(key), fallback_(fallback) {}
    operator int() const;  // NOLINT: reads like the plain integer it stands for
    StoredInt& operator=(int value);
    StoredInt& operator=(const StoredInt& other) { return *this = int(other); }
    const char* key() const { return key_; }

private:
    const Gamemanager* owner_;
    const char* key_;
    int fallback_;
};

/// n + 1 for the progress counters, held at the largest 32-bit value instead of wrapping.
constexpr int plusOne(int n) {
    return n == INT_MAX ? INT_MAX : n + 1;
}
/// n - 1, held at the smallest 32-bit value.
constexpr int minusOne(int n) {
    return n == INT_MIN ? INT_MIN : n - 1;
}

/// Levels in each mode (career, stunt, race): each mode's level table holds this many rows.
inline constexpr int kLevelsPerMode = 6;

/// The progress store: the persistent counters of every mode, the bike and the earnings.
class Gamemanager : public engine::Behaviour {
    PILLION_BEHAVIOUR(Gamemanager)
public:
    static engine::StaticRef<Gamemanager> instance;

    StoredInt Selectedlevel{this, "Selectedlevel", 0};
    StoredInt UnlockedLevel{this, "UnlockedLevel", 1};
    StoredInt StuntSelectedlevel{this, "StuntSelectedlevel", 0};
    StoredInt StuntUnlockedlevel{this, "StuntUnlocked", 1};
    StoredInt RaceSelectedlevel{this, "RaceSelectedlevel", 0};
    StoredInt RaceUnlockedlevel{this, "RaceUnlockedlevel", 1};
    StoredInt SelectedVehicle{this, "SelectedVehicle", 0};
    StoredInt Unlockedplayer1{this, "Unlockedplayer1", 0};
    StoredInt Unlockedplayer2{this, "Unlockedplayer2", 0};
    StoredInt Unlockedplayer3{this, "Unlockedplayer3", 0};
    StoredInt TotalEarning{this, "TotalEarning", 0};
    StoredInt okybtn{this, "okybtn", 0};

    void awake() override;
    void reflect(engine::Reflector& r) override;

private:
    friend class StoredInt;  // its counters read and write through the runtime
};
