#pragma once
#include <vector>

#include "platform/Behaviour.h"

/// One bike of the bike selection screen: its preview model, the fill fractions of its
/// four bars, its price and whether it can be played yet.
struct PlayerAttributes {
    engine::GameObject player;
    float speed = 0;
    float handling = 0;
    float grip = 0;
    float brake = 0;
    int price = 0;
    bool Locked = false;

    void reflect(engine::Reflector& r) {
        r.field("player", player);
        r.field("speed", speed);
        r.field("handling", handling);
        r.field("grip", grip);
        r.field("brake", brake);
        r.field("price", price);
        r.field("Locked", Locked);
    }
};

/// The bike selection screen ("PlayerSelection"): pages through the bikes, unlocks bikes 1
/// and 2 for a rewarded ad and confirms the bike on display. The chosen bike reaches the
/// levels only through the stored `SelectedVehicle`, written on every change.
class playerselection : public engine::Behaviour {
    PILLION_BEHAVIOUR(playerselection)
public:
    /// The first live screen keeps the place; a later one leaves it alone.
    static engine::StaticRef<playerselection> instance;

    engine::GameObject nextB;
    engine::GameObject previousB;
    engine::GameObject play;
    engine::GameObject buy;
    engine::GameObject loading;
    engine::GameObject players;
    engine::Ref<engine::TextLabel> price;
    engine::Ref<engine::Slider> speedslider;
    engine::Ref<engine::Slider> Boostslider;
    engine::Ref<engine::Slider> Handlingslider;
    engine::Ref<engine::TextLabel> totalEarninig;
    engine::Ref<engine::Image> speed;
    engine::Ref<engine::Image> handle;
    engine::Ref<engine::Image> grip;
    engine::Ref<engine::Image> brake;
    std::vector<PlayerAttributes> playerattributes;
    int currentplayer = 0;

    void awake() override;
    void start() override;
    void update() override;
    void reflect(engine::Reflector& r) override;

    void MapValues();
    void Noplayer();
    void LockedPlayer();
    void Next();
    void Previous();
    void UnLockPlayer();
    void UnlockBikeAD();
    void Play();
    void Back();

private:
    /// The record of the bike on display; null (with a set-up fault) when it has none.
    PlayerAttributes* shown();
    int lastBike() const { return int(playerattributes.size()) - 1; }
    /// Clears the flag of bike 1 or 2 and stores the unlock.
    void unlockShown();
    void showPrice();
    engine::Sequence Loading();
};
