/*
 * Drives a stunt level from set-up to its end. awake() publishes the controller to the triggers,
 * start() takes the time limit and start pose from the selected record, and update() spends that
 * time until it runs out or isStop is set. A timeout must win claimEnd() before it shows anything,
 * so it stays silent once another ending holds the level. walking() and seatPassenger() seat the
 * passenger while the player UI is hidden.
 */
#include "stunt/StuntController.h"

#include "ads/AdManager.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"

engine::StaticRef<StuntController> StuntController::instance{"StuntController.instance"};

void StuntController::awake() {
    instance = *this;
}

StuntController* StuntController::running() {
    if (StuntController* c = instance.get()) return c;
    engine::reportEmptyHandle(instance.worldId(), instance.site(), kTypeName);
    return nullptr;
}

Level_Att* StuntController::selectedRecord() {
    return recordAt(levels, &Gamemanager::StuntSelectedlevel, "stunt", "playing level 0");
}

void StuntController::start() {
    AdManager::Instance->HideMRECAd();
    Level_Att* record = selectedRecord();
    // Without a record the time is 0, so the first update() with isStop clear is already under the
    // half-second limit and tries to claim a timeout.
    time = record ? record->time : 0;
    timerTxT->text = formatTimer(minutes, seconds);
    if (!record) return;
    record->LevelObject.setActive(true);
    playerBike.setPosition(record->spawnpoints.position());
    playerBike.setRotation(record->spawnpoints.rotation());
    selectedBike().setActive(true);
}

// claimEnd() records the end as a side effect, so it stands last in the condition, reached only
// when time is short and the level is not stopped.
void StuntController::update() {
    if (time > 0 && !isStop) time -= deltaTime();
    // A level that already ended at its finish or in a failure volume keeps counting after a
    // resume, but its time running out shows nothing more.
    if (time < 0.5f && !isStop && claimEnd(StuntEnd::Timeout)) {
        // Drops the remainder so that zero is displayed: 0.51 s less a 0.02 s frame leaves 0.49,
        // which ends the level and becomes 0.
        time = 0;
        levelFailed.setActive(true);
        engineSounds(false);
        AdManager::Instance->ShowIntertitialAd();
        playerUI.setActive(false);
        isStop = true;
    }
    DisplayTime(time);
}

void StuntController::DisplayTime(float timetodisplay) {
    countdown_.show(timerTxT->text, timetodisplay, minutes, seconds);
}

void StuntController::next() {
    nextLevel(&Gamemanager::StuntSelectedlevel, &Gamemanager::StuntUnlockedlevel,
              "StuntLevelSelection");
}

void StuntController::Home() {
    goHome(true);
}

void StuntController::timestop() {
    pauseWithAds("Pause");
}

void StuntController::timeresume() {
    isStop = false;
    resumeFromAds();
}

void StuntController::walking() {
    playerUI.setActive(false);
    stand1.get<engine::Animator>()->setBool("Walking", true);
    img.setActive(true);
    // The sequence is passed as a callable, so seatPassenger() is not created by this line itself.
    startSequence(fadeToSeat(img, [this] { return seatPassenger(); }));
}

// The figures are swapped three seconds in, and the UI hidden by walking() returns only after
// that.
engine::Sequence StuntController::seatPassenger() {
    co_await engine::wait(3);
    stand1.setActive(false);
    sitting1.setActive(true);
    log("False");
    img.setActive(false);
    playerUI.setActive(true);
    gate->enabled = true;
}

void StuntController::reflect(engine::Reflector& r) {
    r.field("levels", levels);
    r.field("player", player);
    r.field("playerBike", playerBike);
    r.field("playerUI", playerUI);
    r.field("img", img);
    r.field("biker", biker);
    r.field("bikermodel", bikermodel);
    r.field("dropplayer", dropplayer);
    r.field("Slider", Slider);
    r.field("value", value);
    r.field("Slider1", Slider1);
    r.field("hightsound", hightsound);
    r.field("lowsound", lowsound);
    r.field("idlesound", idlesound);
    r.field("bike1", bike1);
    r.field("bike2", bike2);
    r.field("bike3", bike3);
    r.field("levelComplete", levelComplete);
    r.field("levelFailed", levelFailed);
    r.field("gate", gate);
    r.field("sitting1", sitting1);
    r.field("stand1", stand1);
    r.field("minutes", minutes);
    r.field("seconds", seconds);
    r.field("time", time);
    r.field("isStop", isStop);
    r.field("timerTxT", timerTxT);
    r.field("Bikes", Bikes);
    r.field("instance", instance);
    // Exposes the number behind levelEnd(), 0 to 3 as in StuntEnd.
    r.field("ending", end.first);
    r.op("DisplayTime", &StuntController::DisplayTime);
    r.op("next", &StuntController::next);
    r.op("restart", &StuntController::restart);
    r.op("Home", &StuntController::Home);
    r.op("timestop", &StuntController::timestop);
    r.op("timeresume", &StuntController::timeresume);
    r.op("walking", &StuntController::walking);
}
