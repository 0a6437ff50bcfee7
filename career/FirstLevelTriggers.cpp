/*
 * Runs the middle stages of the first career level as timed sequences. Entering the first volume
 * leads through dropoff() and call(), which switches on trigger2; entering that one leads to
 * pickup(), which switches on trigger3. Each stage freezes the bike and silences the engine on
 * entry, and its last sequence undoes both, so a chain that is cut short leaves the rider stuck.
 */
#include "career/FirstLevelTriggers.h"

#include "ads/AdManager.h"
#include "career/Gamecontroller.h"
#include "platform/Handles.h"

namespace {

void setKinematic(Gamecontroller& gc, bool held) {
    gc.playerBike.get<engine::RigidBody>()->isKinematic = held;
}

void startFade(Gamecontroller& gc) {
    gc.img.setActive(true);
    gc.img.get<engine::Animator>()->setBool("Fade", true);
}

}  // namespace

void lvl1trigger2::onTriggerEnter(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    Gamecontroller& gc = *Gamecontroller::instance;
    setKinematic(gc, true);
    gc.engineSounds(false);
    startFade(gc);
    startSequence(dropoff());
}

engine::Sequence lvl1trigger2::dropoff() {
    co_await engine::wait(3);
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.loadingads.setActive(true);
    gc.sitingplayer2.setActive(false);
    gc.playerUI.setActive(false);
    gc.img.setActive(false);
    gc.PlayerOn1.setActive(true);
    gc.cutscene_2lvl1.setActive(true);
    gc.lvl1player2.get<engine::Animator>()->setBool("Call", true);
    startSequence(call());
}

// Runs 8 seconds after dropoff() ends its own 3, so the bike is held for 11 seconds from entry to
// release.
engine::Sequence lvl1trigger2::call() {
    co_await engine::wait(8);
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.lvl1player2.get<engine::Animator>()->setBool("Call", false);
    // The stage goes at the end of the frame, so it can never be entered twice; this step
    // still runs to its end.
    gameObject().destroy();
    setKinematic(gc, false);
    gc.engineSounds(true);
    gc.cutscene_2lvl1.setActive(false);
    // Opens the next stage only once the bike is free again.
    gc.trigger2.setActive(true);
    gc.playerUI.setActive(true);
    gc.loadingads.setActive(false);
    AdManager::Instance->ShowIntertitialAd();
}

void lvl1trigger3::onTriggerEnter(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    Gamecontroller& gc = *Gamecontroller::instance;
    setKinematic(gc, true);
    gc.lvl1player2.get<engine::Animator>()->setBool("Walk", true);
    gc.engineSounds(false);
    startFade(gc);
    gc.playerUI.setActive(false);
    startSequence(pickup());
}

engine::Sequence lvl1trigger3::pickup() {
    co_await engine::wait(3);
    Gamecontroller& gc = *Gamecontroller::instance;
    // Switching off our own carrier ends this sequence, but only after the step under way.
    gc.trigger2.setActive(false);
    gc.lvl1player2.setActive(false);
    gc.sitingplayer1.setActive(true);
    gc.img.setActive(false);
    gc.Instructionpanel.setActive(true);
    gc.playerUI.setActive(true);
    // No wait may come between switching off trigger2 and here: the sequence would not resume, and
    // the bike would stay frozen with trigger3 never switched on.
    setKinematic(gc, false);
    gc.engineSounds(true);
    gc.trigger3.setActive(true);
}
