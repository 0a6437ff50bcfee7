#include "career/Gamecontroller.h"

#include "ads/AdManager.h"
#include "platform/World.h"
#include "progress/Gamemanager.h"

engine::StaticRef<Gamecontroller> Gamecontroller::instance{"Gamecontroller.instance"};

void Gamecontroller::awake() {
    instance = *this;
}

Level_Attributes* Gamecontroller::selectedRecord() {
    return recordAt(levels, &Gamemanager::Selectedlevel, "career", "playing level 0");
}

void Gamecontroller::start() {
    AdManager::Instance->HideMRECAd();
    isStop = true;
    Level_Attributes* record = selectedRecord();
    time = record ? record->time : 0;
    timerTxT->text = formatTimer(minutes, seconds);
    if (!record) return;
    record->LevelObject.setActive(true);
    playerBike.setPosition(record->spawnpoints.position());
    playerBike.setRotation(record->spawnpoints.rotation());

    if (!Bikes.empty()) selectedBike().setActive(true);
    instruction->text = record->levelinstruction;
    if (Gamemanager::instance->Selectedlevel == 4) {
        Instructionpanel.setActive(true);
        mobile.setActive(false);
    }
}

void Gamecontroller::update() {
    float t = time;
    if (t > 0 && !isStop) {
        time -= deltaTime();
        t = time;
    }
    // A completed level stays complete even if a later timeresume restarts the countdown.
    if (t < 0.5f && !isStop && claimEnd(End::Timeout)) {
        time = 0;
        levelFailed.setActive(true);
        engineSounds(false);
        AdManager::Instance->ShowIntertitialAd();
        playerUI.setActive(false);
        t = 0;
        isStop = true;
    }
    DisplayTime(t);
}

void Gamecontroller::DisplayTime(float timetodisplay) {
    timerTxT->text = countdownText(timetodisplay, minutes, seconds);
}

bool Gamecontroller::claimEnd(End by) {
    // The flags are the level's end as scripts read it.
    LevelEnd end{completed ? int(End::Completion) : failed ? int(End::Timeout) : 0};
    if (!end.claim(int(by), by == End::Timeout)) return false;
    completed = by == End::Completion;
    failed = by == End::Timeout;
    return true;
}

bool Gamecontroller::completeLevel() {
    if (!claimEnd(End::Completion)) return false;
    levelComplete.setActive(true);
    runtime().vibrate(kFinishVibration);
    AdManager::Instance->ShowIntertitialAd();
    isStop = true;
    return true;
}

void Gamecontroller::next() {
    nextLevel(&Gamemanager::Selectedlevel, &Gamemanager::UnlockedLevel, "LevelSelection");
}

void Gamecontroller::Home() {
    goHome(false);
}

void Gamecontroller::timestop() {
    AdManager::Instance->ShowIntertitialAd();
    engineSounds(false);
    setTimeScale(0);
}

void Gamecontroller::timeresume() {
    isStop = false;
    setTimeScale(1);
    engineSounds(true);
}

// ---- Phone cut-scenes and the walk ----

void Gamecontroller::mobilebutton() {
    if (Gamemanager::instance->Selectedlevel == 0) lvl1cutscene();
    if (Gamemanager::instance->Selectedlevel == 1) lvl2cutscene();
    if (Gamemanager::instance->Selectedlevel == 2) lvl3cutscene();
    if (Gamemanager::instance->Selectedlevel == 3) lvl4cutscene();
    if (Gamemanager::instance->Selectedlevel == 5) lvl6cutscene();
}

engine::Sequence Gamecontroller::cutscene(engine::GameObject cut, engine::GameObject client) {
    cut.setActive(true);
    player.setActive(false);
    playerUI.setActive(false);
    client.get<engine::Animator>()->setBool("Call", true);
    co_await engine::wait(8);
    client.get<engine::Animator>()->setBool("Call", false);
    cut.setActive(false);
    player.setActive(true);
    playerUI.setActive(true);
}

void Gamecontroller::lvl1cutscene() {
    startSequence(cutscene(cutscenelvl1, lvl1player));
}
void Gamecontroller::lvl2cutscene() {
    startSequence(cutscene(lvl2cut1, lvl2player1));
}
void Gamecontroller::lvl3cutscene() {
    startSequence(cutscene(lvl3cut1, lvl3player1));
}
void Gamecontroller::lvl4cutscene() {
    startSequence(cutscene(lvl4cut1, lvl4player1));
}
void Gamecontroller::lvl6cutscene() {
    startSequence(cutscene(lvl6cut1, lvl6player1));
}

void Gamecontroller::walking() {
    if (Gamemanager::instance->Selectedlevel == 0)
        lvl1player.get<engine::Animator>()->setBool("Walk", true);
    if (Gamemanager::instance->Selectedlevel == 1)
        lvl2player1.get<engine::Animator>()->setBool("Walk", true);
    if (Gamemanager::instance->Selectedlevel == 2)
        lvl3player1.get<engine::Animator>()->setBool("Walk", true);
    if (Gamemanager::instance->Selectedlevel == 3)
        lvl4player1.get<engine::Animator>()->setBool("Walk", true);
    if (Gamemanager::instance->Selectedlevel == 5) {
        lvl6player1.get<engine::Animator>()->setBool("Walk", true);
        log("lvl6");
    }
    playerUI.setActive(false);
    img.setActive(true);
    startSequence(fadeToSeat(img, [this] { return fade(); }));
}

engine::Sequence Gamecontroller::fade() {
    co_await engine::wait(3);
    if (Gamemanager::instance->Selectedlevel == 0) {
        lvl1player.setActive(false);
        sitingplayer2.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 1) {
        lvl2player1.setActive(false);
        sitingplayer1.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 2) {
        lvl3player1.setActive(false);
        sitingplayer2.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 3) {
        lvl4player1.setActive(false);
        sitingplayer1.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 5) {
        lvl6player1.setActive(false);
        sitingplayer2.setActive(true);
    }
    log("False");
    img.setActive(false);
    Instructionpanel.setActive(true);
    trigger1.setActive(true);
    playerUI.setActive(true);
}

void Gamecontroller::reflect(engine::Reflector& r) {
    r.field("instruction", instruction);
    r.field("levels", levels);
    r.field("player", player);
    r.field("playerBike", playerBike);
    r.field("hightsound", hightsound);
    r.field("lowsound", lowsound);
    r.field("idlesound", idlesound);
    r.field("levelComplete", levelComplete);
    r.field("levelFailed", levelFailed);
    r.field("sitingplayer1", sitingplayer1);
    r.field("sitingplayer2", sitingplayer2);
    r.field("img", img);
    r.field("loadingads", loadingads);
    r.field("Slider", Slider);
    r.field("Slider1", Slider1);
    r.field("value", value);
    r.field("mobile", mobile);
    r.field("minutes", minutes);
    r.field("seconds", seconds);
    r.field("time", time);
    r.field("isStop", isStop);
    r.field("timerTxT", timerTxT);
    r.field("playerUI", playerUI);
    r.field("Instructionpanel", Instructionpanel);
    r.field("cutscenelvl1", cutscenelvl1);
    r.field("cutscene_2lvl1", cutscene_2lvl1);
    r.field("lvl1player", lvl1player);
    r.field("lvl1player2", lvl1player2);
    r.field("PlayerOn1", PlayerOn1);
    r.field("PlayerOn2", PlayerOn2);
    r.field("trigger1", trigger1);
    r.field("trigger2", trigger2);
    r.field("trigger3", trigger3);
    r.field("lvl2cut1", lvl2cut1);
    r.field("lvl2player1", lvl2player1);
    r.field("dropplayer1", dropplayer1);
    r.field("lvl2trigger2", lvl2trigger2);
    r.field("lvl3cut1", lvl3cut1);
    r.field("lvl3player1", lvl3player1);
    r.field("dropplayer2", dropplayer2);
    r.field("lvl3trigger2", lvl3trigger2);
    r.field("lvl4cut1", lvl4cut1);
    r.field("lvl4player1", lvl4player1);
    r.field("dropplayer3", dropplayer3);
    r.field("lvl4trigger1", lvl4trigger1);
    r.field("lvl6cut1", lvl6cut1);
    r.field("lvl6player1", lvl6player1);
    r.field("dropplayer6", dropplayer6);
    r.field("lvl6trigger1", lvl6trigger1);
    r.field("Bikes", Bikes);
    r.field("completed", completed);
    r.field("failed", failed);
    r.field("instance", instance);
    r.op("DisplayTime", &Gamecontroller::DisplayTime);
    r.op("next", &Gamecontroller::next);
    r.op("restart", &Gamecontroller::restart);
    r.op("Home", &Gamecontroller::Home);
    r.op("timestop", &Gamecontroller::timestop);
    r.op("timeresume", &Gamecontroller::timeresume);
    r.op("mobilebutton", &Gamecontroller::mobilebutton);
    r.op("lvl1cutscene", &Gamecontroller::lvl1cutscene);
    r.op("lvl2cutscene", &Gamecontroller::lvl2cutscene);
    r.op("lvl3cutscene", &Gamecontroller::lvl3cutscene);
    r.op("lvl4cutscene", &Gamecontroller::lvl4cutscene);
    r.op("lvl6cutscene", &Gamecontroller::lvl6cutscene);
    r.op("walking", &Gamecontroller::walking);
}
