/*
 * Pages through the bike records, shows their figures and lock state, and hands the chosen bike on
 * through the stored SelectedVehicle. Two indices move together: currentplayer picks the record
 * and model on display, while SelectedVehicle picks the slider gauges and outlives the screen.
 * Paging updates the model, bars and price at once, and update() refreshes the buttons, gauges,
 * price and earnings each frame. An unlock therefore needs only to change the record and the store
 * for the display to follow.
 */
#include "frontend/PlayerSelection.h"

#include <string>

#include "ads/AdManager.h"
#include "platform/AppServices.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"

engine::StaticRef<playerselection> playerselection::instance{"playerselection.instance"};

void playerselection::awake() {
    // Claims the place only while no live screen holds it, so a second screen does not displace
    // the first.
    if (!instance.exists()) instance = *this;
}

// Callers must test the result before use. With an empty list lastBike() is -1, so even index 0 is
// out of range and gives the fault and null.
PlayerAttributes* playerselection::shown() {
    if (currentplayer < 0 || currentplayer > lastBike()) {
        runtime().fault("playerselection.playerattributes",
                        "no bike record " + std::to_string(currentplayer));
        return nullptr;
    }
    return &playerattributes[size_t(currentplayer)];
}

void playerselection::start() {
    AdManager::Instance->HideMRECAd();
    totalEarninig->text = std::to_string(int(Gamemanager::instance->TotalEarning));
    // Every visit starts on bike 0, whatever was chosen before.
    Gamemanager::instance->SelectedVehicle = 0;
    // Price and the play and buy buttons are not set here; the first update() fills them in.
    Noplayer();
    MapValues();
}

void playerselection::update() {
    // The gauges are fixed per bike; a stored index with no bike leaves them as they are.
    if (Gamemanager::instance->SelectedVehicle == 0) {
        speedslider->setValue(50);
        Handlingslider->setValue(40);
        Boostslider->setValue(20);
    }
    if (Gamemanager::instance->SelectedVehicle == 1) {
        speedslider->setValue(65);
        Handlingslider->setValue(70);
        Boostslider->setValue(40);
    }
    if (Gamemanager::instance->SelectedVehicle == 2) {
        speedslider->setValue(80);
        Handlingslider->setValue(50);
        Boostslider->setValue(60);
    }
    totalEarninig->text = std::to_string(int(Gamemanager::instance->TotalEarning));
    // The scene brings bikes 1 and 2 in locked; the stored unlocks clear their flags.
    if (Gamemanager::instance->Unlockedplayer1 == 1 && lastBike() >= 1)
        playerattributes[1].Locked = false;
    if (Gamemanager::instance->Unlockedplayer2 == 1 && lastBike() >= 2)
        playerattributes[2].Locked = false;
    // The stored unlocks must be applied before this point, since LockedPlayer reads the flags
    // they clear. Run earlier, it would show a stored unlock one frame late.
    Noplayer();
    LockedPlayer();
    showPrice();
}

// Fills the four bars from the record on display. They are separate from the slider gauges and
// change only when this method runs, so paging has to call it after moving the index.
void playerselection::MapValues() {
    PlayerAttributes* bike = shown();
    if (!bike) return;
    speed->setFillAmount(bike->speed);
    handle->setFillAmount(bike->handling);
    grip->setFillAmount(bike->grip);
    brake->setFillAmount(bike->brake);
}

// With three bikes, index 0 shows only the next button, 1 shows both and 2 only the previous one.
// A single bike shows neither.
void playerselection::Noplayer() {
    previousB.setActive(currentplayer != 0);
    nextB.setActive(currentplayer != lastBike());
}

// Exactly one of the play and buy buttons is active after this, unless the index has no record, in
// which case both keep their state.
void playerselection::LockedPlayer() {
    PlayerAttributes* bike = shown();
    if (!bike) return;
    play.setActive(!bike->Locked);
    buy.setActive(bike->Locked);
}

void playerselection::showPrice() {
    if (PlayerAttributes* bike = shown()) price->text = std::to_string(bike->price);
}

void playerselection::Next() {
    // The button is hidden on the last bike; paging does not wrap.
    if (currentplayer >= lastBike()) return;
    // The old model has to be hidden before the index moves, because shown() follows
    // currentplayer. Afterwards the same call would return the new bike and leave the old one
    // visible.
    if (PlayerAttributes* bike = shown()) bike->player.setActive(false);
    ++currentplayer;
    // The stored index is stepped, not copied from currentplayer, so the two agree only if they
    // began equal. start() sets the stored one to 0.
    Gamemanager::instance->SelectedVehicle = plusOne(Gamemanager::instance->SelectedVehicle);
    if (currentplayer == lastBike()) nextB.setActive(false);
    MapValues();
    if (PlayerAttributes* bike = shown()) bike->player.setActive(true);
    showPrice();
    log(std::to_string(int(Gamemanager::instance->SelectedVehicle)));
}

void playerselection::Previous() {
    if (currentplayer <= 0) return;
    if (PlayerAttributes* bike = shown()) bike->player.setActive(false);
    --currentplayer;
    Gamemanager::instance->SelectedVehicle = minusOne(Gamemanager::instance->SelectedVehicle);
    MapValues();
    if (PlayerAttributes* bike = shown()) bike->player.setActive(true);
    showPrice();
    log(std::to_string(int(Gamemanager::instance->SelectedVehicle)));
}

// The record's flag changes the display now, and the stored value lets update() clear it again on
// a later visit. Other bikes have no stored unlock, so for them nothing happens.
void playerselection::unlockShown() {
    if (currentplayer != 1 && currentplayer != 2) return;
    if (PlayerAttributes* bike = shown()) bike->Locked = false;
    if (currentplayer == 1) Gamemanager::instance->Unlockedplayer1 = 1;
    if (currentplayer == 2) Gamemanager::instance->Unlockedplayer2 = 1;
}

void playerselection::UnLockPlayer() {
    // Tested ahead of the connection and the ad, so no ad is shown for a bike that unlockShown
    // would ignore.
    if (currentplayer != 1 && currentplayer != 2) return;
    if (!runtime().app().internetReachable()) return;
    // The bike is granted at once, whether or not an ad is shown or watched.
    AdManager::Instance->ShowRewardedAd();
    unlockShown();
}

void playerselection::UnlockBikeAD() {
    unlockShown();
}

// Nothing about the bike is saved here, as start() and paging have already stored it.
void playerselection::Play() {
    players.setActive(false);
    AdManager::Instance->ShowIntertitialAd();
    AdManager::Instance->ShowMRECAd();
    loading.setActive(true);
    startSequence(Loading());
}

engine::Sequence playerselection::Loading() {
    co_await engine::wait(5);
    loadScene("ModeSelection");
}

void playerselection::Back() {
    players.setActive(false);
    loadScene("MainMenu");
}

void playerselection::reflect(engine::Reflector& r) {
    r.field("nextB", nextB);
    r.field("previousB", previousB);
    r.field("play", play);
    r.field("buy", buy);
    r.field("loading", loading);
    r.field("players", players);
    r.field("price", price);
    r.field("speedslider", speedslider);
    r.field("Boostslider", Boostslider);
    r.field("Handlingslider", Handlingslider);
    r.field("totalEarninig", totalEarninig);
    r.field("speed", speed);
    r.field("handle", handle);
    r.field("grip", grip);
    r.field("brake", brake);
    r.field("playerattributes", playerattributes);
    r.field("currentplayer", currentplayer);
    r.field("instance", instance);
    r.op("MapValues", &playerselection::MapValues);
    r.op("Noplayer", &playerselection::Noplayer);
    r.op("LockedPlayer", &playerselection::LockedPlayer);
    r.op("Next", &playerselection::Next);
    r.op("Previous", &playerselection::Previous);
    r.op("UnLockPlayer", &playerselection::UnLockPlayer);
    r.op("UnlockBikeAD", &playerselection::UnlockBikeAD);
    r.op("Play", &playerselection::Play);
    r.op("Back", &playerselection::Back);
}
