/*
 * Runs a career level from launch to its end. start() places the bike and sets the clock from the
 * selected level's record, update() counts down, and the phone-call and walking sequences lead up
 * to the passenger taking a seat. What differs between levels sits in one table of member
 * pointers, read by the sequences here and by the drop-off volumes. Time-out and completion both
 * pass through claimEnd(), which lets the level end only once.
 */
#include "career/Gamecontroller.h"

#include <array>

#include "ads/AdManager.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"

// awake() fills this in, and the trigger volumes use it without a check.
engine::StaticRef<Gamecontroller> Gamecontroller::instance{"Gamecontroller.instance"};

namespace {
using G = Gamecontroller;
// clang-format off
constexpr auto kCasting = std::to_array<Casting>({
    // cut-scene,     client,          seat,              drop-off volume,  at the destination
    {&G::cutscenelvl1, &G::lvl1player,  &G::sitingplayer2},
    {&G::lvl2cut1,     &G::lvl2player1, &G::sitingplayer1, &G::lvl2trigger2, &G::dropplayer1},
    {&G::lvl3cut1,     &G::lvl3player1, &G::sitingplayer2, &G::lvl3trigger2, &G::dropplayer2},
    {&G::lvl4cut1,     &G::lvl4player1, &G::sitingplayer1, &G::lvl4trigger1, &G::dropplayer3},
    {},  // the east road: no passenger
    {&G::lvl6cut1,     &G::lvl6player1, &G::sitingplayer2, &G::lvl6trigger1, &G::dropplayer6,
     "lvl6", "Level6"},
});
// clang-format on
static_assert(kCasting.size() == kLevelsPerMode, "one casting a career level");
}  // namespace

// Levels 0 to 5 give a row; -1 or 6 gives null. The row of level 4 exists but all its pointers are
// null, so callers must test the member they need as well as the row.
const Casting* Gamecontroller::casting(int level) {
    return level >= 0 && level < int(kCasting.size()) ? &kCasting[size_t(level)] : nullptr;
}

const Casting* Gamecontroller::selectedCasting() {
    return casting(Gamemanager::instance->Selectedlevel);
}

void Gamecontroller::awake() {
    instance = *this;
}

Level_Attributes* Gamecontroller::selectedRecord() {
    return recordAt(levels, &Gamemanager::Selectedlevel, "career", "playing level 0");
}

void Gamecontroller::start() {
    AdManager::Instance->HideMRECAd();
    // The clock stands still until timeresume() clears this.
    isStop = true;
    Level_Attributes* record = selectedRecord();
    // Without a record the clock is 0, so the first update() after timeresume() would end the
    // level as timed out.
    time = record ? record->time : 0;
    timerTxT->text = formatTimer(minutes, seconds);
    if (!record) return;
    record->LevelObject.setActive(true);
    playerBike.setPosition(record->spawnpoints.position());
    playerBike.setRotation(record->spawnpoints.rotation());

    if (!Bikes.empty()) selectedBike().setActive(true);
    instruction->text = record->levelinstruction;
    // A level without a phone call starts with its instruction on screen.
    if (const Casting* c = selectedCasting(); c && !c->cut) {
        // In the table only level index 4 comes here. A level outside the table has no casting and
        // gets neither change.
        Instructionpanel.setActive(true);
        mobile.setActive(false);
    }
}

void Gamecontroller::update() {
    // `t` is the time shown this frame. With 0.51 s left and a frame of 0.02 s, time drops to
    // 0.49, which is under the 0.5 limit, so the level fails and both time and display go to 0.
    // claimEnd() stands last in that test because it records the end when it succeeds; asked
    // earlier, it would fail a level with time left.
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
        // Keeps the following frames out of this branch, so the panel and the ad are not asked for
        // again each frame.
        isStop = true;
    }
    // Runs while the clock is stopped too, so the text keeps showing the time that is left.
    DisplayTime(t);
}

void Gamecontroller::DisplayTime(float timetodisplay) {
    countdown_.show(timerTxT->text, timetodisplay, minutes, seconds);
}

// Decides whether `by` may end the level. The end so far is rebuilt from the two flags, with 0 for
// none and completion winning if both are set. A refused claim leaves the flags as they were.
bool Gamecontroller::claimEnd(End by) {
    // The flags are the level's end as scripts read it.
    LevelEnd end{completed ? int(End::Completion) : failed ? int(End::Timeout) : 0};
    if (!end.claim(int(by), by == End::Timeout)) return false;
    // Both flags are written, so after a successful claim exactly one of them is true.
    completed = by == End::Completion;
    failed = by == End::Timeout;
    return true;
}

// Returns true only for the call that ends the level; a refused one shows no panel and asks for no
// ad.
bool Gamecontroller::completeLevel() {
    if (!claimEnd(End::Completion)) return false;
    levelComplete.setActive(true);
    runtime().vibrate(kFinishVibration);
    AdManager::Instance->ShowIntertitialAd();
    // Stops the countdown, so update() does not go on to a time-out behind the panel.
    isStop = true;
    return true;
}

void Gamecontroller::next() {
    nextLevel(&Gamemanager::Selectedlevel, &Gamemanager::UnlockedLevel, "LevelSelection");
}

void Gamecontroller::Home() {
    goHome(false);
}

// Pauses through the time scale and leaves isStop alone. timeresume() clears isStop as well, so it
// also starts the clock that start() left standing.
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
    callCutscene(Gamemanager::instance->Selectedlevel);
}

// Does nothing for a level outside the table or one without a cut-scene, such as index 4.
void Gamecontroller::callCutscene(int level) {
    const Casting* c = casting(level);
    if (c && c->cut) startSequence(cutscene(this->*c->cut, this->*c->client));
}

// Both objects are taken by value, so the coroutine keeps its own copies across the 8 second wait;
// references could outlive what they refer to.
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

// The numbers in these names count from 1 and the table from 0, so lvl6cutscene() passes 5. There
// is none for a fifth level, whose row has no cut-scene.
void Gamecontroller::lvl1cutscene() {
    callCutscene(0);
}
void Gamecontroller::lvl2cutscene() {
    callCutscene(1);
}
void Gamecontroller::lvl3cutscene() {
    callCutscene(2);
}
void Gamecontroller::lvl4cutscene() {
    callCutscene(3);
}
void Gamecontroller::lvl6cutscene() {
    callCutscene(5);
}

// Starts the pick-up: the client walks while the screen fades, and fade() then puts the passenger
// on the bike. A level without a client still gets the fade and what follows it.
void Gamecontroller::walking() {
    if (const Casting* c = selectedCasting(); c && c->client) {
        (this->*c->client).get<engine::Animator>()->setBool("Walk", true);
        if (c->walkNote) log(c->walkNote);
    }
    playerUI.setActive(false);
    img.setActive(true);
    startSequence(fadeToSeat(img, [this] { return fade(); }));
}

engine::Sequence Gamecontroller::fade() {
    co_await engine::wait(3);
    // Each row that names a client also names a seat, so testing the client covers both. A new row
    // must keep to that.
    if (const Casting* c = selectedCasting(); c && c->client) {
        (this->*c->client).setActive(false);
        (this->*c->seat).setActive(true);
    }
    log("False");
    img.setActive(false);
    Instructionpanel.setActive(true);
    // Switched on whichever level is played; on level index 0 it carries the first drop-off.
    trigger1.setActive(true);
    playerUI.setActive(true);
}

// Hands the reflector each member under the name it has in the code. A new field or operation
// needs its own line here; completeLevel() and callCutscene() are not listed.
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
    // claimEnd() reads these two flags back, so a value set from outside counts as the level's
    // end.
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
