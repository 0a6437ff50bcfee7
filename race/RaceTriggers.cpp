/*
 * Counts laps and decides the race from what enters three trigger volumes. The checkpoint and the
 * player's finish line hand over to each other, so crossing the finish again counts only after
 * another checkpoint pass. Rivals have a finish of their own, switched on by the checkpoint. The
 * lap counts live in RaceController, reached through its instance.
 */
#include "race/RaceTriggers.h"

#include "ads/AdManager.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"
#include "race/RaceController.h"

engine::StaticRef<Race_Trigger> Race_Trigger::instance{"Race_Trigger.instance"};

void Race_Trigger::awake() {
    instance = *this;
}

void Race_Trigger::reflect(engine::Reflector& r) {
    r.field("instance", instance);
    r.field("trigger1", trigger1);
    r.field("trigger2", trigger2);
    r.field("trigger3", trigger3);
}

void racetrigger1::onTriggerEnter(const engine::TriggerContact& contact) {
    if (contact.gameObject.compareTag("Player")) {
        Race_Trigger::instance->trigger1.setActive(false);
        Race_Trigger::instance->trigger2.setActive(true);
    }
    // Stays armed until a race end disarms it.
    if (contact.gameObject.compareTag("Enemy")) Race_Trigger::instance->trigger3.setActive(true);
}

void LevelComplete::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!contact.gameObject.compareTag("Player")) return;
    RaceController& race = *RaceController::instance;
    int laps = race.selectedTotalLaps();
    // Held at laps + 1, so no later entry can make it equal again.
    if (race.Lap <= laps) race.Lap = plusOne(race.Lap);
    // With 3 laps and Lap starting at 0, the third entry makes them equal and wins; a fourth moves
    // Lap to 4, where it stays.
    if (race.Lap == laps) {
        Race_Trigger::instance->trigger3.setActive(false);
        race.engineSounds(false);
        AdManager::Instance->ShowIntertitialAd();
        race.levelComplete.setActive(true);
        runtime().vibrate(LevelController::kFinishVibration);
        log("yes");
    }
    gameObject().setActive(false);
    Race_Trigger::instance->trigger1.setActive(true);
}

void Enemylap::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!contact.gameObject.compareTag("Enemy")) return;
    RaceController& race = *RaceController::instance;
    // One counter serves all rivals. Starting at -1 with 2 laps, entries give 0, 1, 2 and 3, so
    // the fourth loses the race.
    race.enemyLap = plusOne(race.enemyLap);
    log("test");
    if (race.enemyLap > race.selectedTotalLaps()) {
        race.engineSounds(false);
        AdManager::Instance->ShowIntertitialAd();
        Race_Trigger::instance->trigger3.setActive(false);
        race.levelFailed.setActive(true);
        log("yes");
    }
}
