/*
 * Moves the player from the mode choice to a level selection screen, and from the difficulty
 * screen into a career level. Each forward press raises the loading object, asks for an ad and
 * starts a sequence that waits before it requests the next scene. The back handlers request their
 * scene at once.
 */
#include "frontend/ModeSelection.h"

#include "ads/AdManager.h"
#include "platform/Handles.h"

// ---- modeSelection ----

void modeSelection::start() {
    AdManager::Instance->ShowMRECAd();
    startSequence(animm());
}

// Runs beside the button handlers, so a mode can be chosen before the animator is switched off.
engine::Sequence modeSelection::animm() {
    co_await engine::wait(3);
    // Disabling the animator leaves the animated objects where the animation put them.
    anim->enabled = false;
}

void modeSelection::StuntMode() {
    loading.setActive(true);
    AdManager::Instance->ShowIntertitialAd();
    startSequence(loading1());
}

void modeSelection::CareerMode() {
    loading.setActive(true);
    AdManager::Instance->ShowIntertitialAd();
    startSequence(loading2());
}

void modeSelection::RaceMode() {
    loading.setActive(true);
    AdManager::Instance->ShowIntertitialAd();
    startSequence(loading3());
}

// The numbered sequences pair with the handlers in order: 1 for stunt, 2 for career, 3 for race.
// Swapping two would open another mode's levels.
engine::Sequence modeSelection::loading1() {
    co_await engine::wait(3);
    loadSceneInBackground("StuntLevelSelection");
}

engine::Sequence modeSelection::loading2() {
    co_await engine::wait(3);
    loadSceneInBackground("LevelSelection");
}

engine::Sequence modeSelection::loading3() {
    co_await engine::wait(3);
    loadSceneInBackground("RaceLevelSelection");
}

void modeSelection::back() {
    loadSceneInBackground("PlayerSelection");
}

void modeSelection::reflect(engine::Reflector& r) {
    r.field("loading", loading);
    r.field("anim", anim);
    r.op("StuntMode", &modeSelection::StuntMode);
    r.op("CareerMode", &modeSelection::CareerMode);
    r.op("RaceMode", &modeSelection::RaceMode);
    r.op("back", &modeSelection::back);
}

// ---- difficulty ----

void difficulty::difficultybtn() {
    loading.setActive(true);
    AdManager::Instance->ShowIntertitialAd();
    startSequence(loadings());
}

engine::Sequence difficulty::loadings() {
    co_await engine::wait(3);
    loadSceneInBackground("GamePlay");
}

void difficulty::levelback() {
    // The career level screen is the one that leads to "Difficulty", so back returns there
    // whatever the mode.
    loadSceneInBackground("LevelSelection");
}

void difficulty::reflect(engine::Reflector& r) {
    r.field("loading", loading);
    r.op("difficultybtn", &difficulty::difficultybtn);
    r.op("levelback", &difficulty::levelback);
}
