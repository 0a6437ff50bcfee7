#include "stunt/StuntController.h"

#include <cmath>
#include <cstdio>

#include "ads/AdManager.h"
#include "platform/World.h"
#include "progress/Gamemanager.h"

engine::StaticRef<StuntController> StuntController::instance{"StuntController.instance"};

std::string stuntTimerText(float minutes, float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%02.0f: %02.0f", double(minutes), double(seconds));
    return text;
}

void StuntController::awake() {
    instance = *this;
}

StuntController* StuntController::running() {
    if (StuntController* c = instance.get()) return c;
    engine::reportEmptyHandle(instance.worldId(), instance.site(), kTypeName);
    return nullptr;
}

Level_Att* StuntController::selectedRecord() {
    if (levels.empty()) {
        runtime().fault("StuntController.levels", "no stunt level records");
        return nullptr;
    }
    int selected = Gamemanager::instance->StuntSelectedlevel;
    if (selected < 0 || size_t(selected) >= levels.size()) {
        logError("StuntSelectedlevel " + std::to_string(selected) +
                 " has no stunt level record; playing level 0");
        return &levels[0];
    }
    return &levels[size_t(selected)];
}

engine::GameObject StuntController::selectedBike() {
    // Using the empty handle reports the missing bikes where they are used.
    if (Bikes.empty()) return engine::GameObject(0, engine::internSite("StuntController.Bikes"));
    int bike = Gamemanager::instance->SelectedVehicle;
    if (bike < 0 || size_t(bike) >= Bikes.size()) {
        logError("SelectedVehicle " + std::to_string(bike) + " has no bike; using bike 0");
        bike = 0;
    }
    return Bikes[size_t(bike)];
}

bool StuntController::mayEnd(StuntEnd by) const {
    StuntEnd soFar = levelEnd();
    if (soFar == StuntEnd::None) return true;
    // The same end may repeat (a second touch of the finish, a second fall, a resume after
    // a time-out that runs out again); another end never follows the first.
    return by == soFar;
}

bool StuntController::claimEnd(StuntEnd by) {
    if (!mayEnd(by)) return false;
    ending = int(by);
    return true;
}

void StuntController::start() {
    AdManager::Instance->HideMRECAd();
    Level_Att* record = selectedRecord();
    time = record ? record->time : 0;
    timerTxT->text = stuntTimerText(minutes, seconds);
    if (!record) return;
    record->LevelObject.setActive(true);
    playerBike.setPosition(record->spawnpoints.position());
    playerBike.setRotation(record->spawnpoints.rotation());
    selectedBike().setActive(true);
}

void StuntController::update() {
    if (time > 0 && !isStop) time -= deltaTime();
    // A level that already ended at its finish or in a failure volume keeps counting after a
    // resume, but its time running out shows nothing more.
    if (time < 0.5f && !isStop && claimEnd(StuntEnd::Timeout)) {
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
    float t = timetodisplay < 0 ? 0 : timetodisplay;
    if (t > 0) t += 1;
    minutes = std::floor(t / 60);
    seconds = std::floor(std::fmod(t, 60.0f));
    timerTxT->text = stuntTimerText(minutes, seconds);
}

void StuntController::engineSounds(bool on) {
    hightsound.setActive(on);
    lowsound.setActive(on);
    idlesound.setActive(on);
}

void StuntController::next() {
    setTimeScale(1);
    Gamemanager::instance->StuntSelectedlevel = plusOne(Gamemanager::instance->StuntSelectedlevel);
    if (Gamemanager::instance->StuntUnlockedlevel == Gamemanager::instance->StuntSelectedlevel)
        Gamemanager::instance->StuntUnlockedlevel =
            plusOne(Gamemanager::instance->StuntUnlockedlevel);
    AdManager::Instance->ShowIntertitialAd();
    AdManager::Instance->ShowMRECAd();
    loadScene("StuntLevelSelection");
}

void StuntController::restart() {
    setTimeScale(1);
    AdManager::Instance->ShowIntertitialAd();
    loadScene(activeSceneBuildIndex());
}

void StuntController::Home() {
    setTimeScale(1);
    AdManager::Instance->ShowIntertitialAd();
    AdManager::Instance->HideMRECAd();
    loadScene("MainMenu");
}

void StuntController::timestop() {
    engineSounds(false);
    AdManager::Instance->ShowIntertitialAd();
    AdManager::Instance->ShowMRECAd();
    log("Pause");
    setTimeScale(0);
}

void StuntController::timeresume() {
    engineSounds(true);
    AdManager::Instance->HideMRECAd();
    isStop = false;
    setTimeScale(1);
}

void StuntController::walking() {
    playerUI.setActive(false);
    stand1.get<engine::Animator>()->setBool("Walking", true);
    img.setActive(true);
    startSequence(fadeIn());
}

engine::Sequence StuntController::fadeIn() {
    co_await engine::wait(0.1);
    img.get<engine::Animator>()->setBool("Fade", true);
    log("True");
    startSequence(seatPassenger());
}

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
    r.field("ending", ending);
    r.op("DisplayTime", &StuntController::DisplayTime);
    r.op("next", &StuntController::next);
    r.op("restart", &StuntController::restart);
    r.op("Home", &StuntController::Home);
    r.op("timestop", &StuntController::timestop);
    r.op("timeresume", &StuntController::timeresume);
    r.op("walking", &StuntController::walking);
}
