/*
 * Runs one level selection screen for each of three modes, which differ only in the record their
 * constructors hand to the base class. That record holds member pointers into Gamemanager, so the
 * same code reads and writes whichever mode's progress it was given. On start the stored count
 * decides which buttons are playable and where the reward button sits. From there a press either
 * stores the level and loads the mode's scene after a wait, or raises the count and opens one more
 * level in place.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>
#include <string>

#include "ads/AdManager.h"
#include "platform/AppServices.h"
#include "platform/Handles.h"

levelSelection::levelSelection()
    : LevelSelectionScreen(
          {&Gamemanager::Selectedlevel, &Gamemanager::UnlockedLevel, "Difficulty", false}) {}

StuntLevelSelection::StuntLevelSelection()
    : LevelSelectionScreen({&Gamemanager::StuntSelectedlevel, &Gamemanager::StuntUnlockedlevel,
                            "StuntMode", true}) {}

RaceLevelSelection::RaceLevelSelection()
    : LevelSelectionScreen(
          {&Gamemanager::RaceSelectedlevel, &Gamemanager::RaceUnlockedlevel, "RaceMode", true}) {}

// The member pointer is applied to the current Gamemanager on each call, so one must exist before
// the screen starts. The result is a reference: assigning to it writes the mode's progress value.
StoredInt& LevelSelectionScreen::selectedLevel() const {
    return (*Gamemanager::instance).*(mode_.selected);
}

StoredInt& LevelSelectionScreen::unlockedLevel() const {
    return (*Gamemanager::instance).*(mode_.unlocked);
}

// A stored 0 or -4 reads as 1 here, but the store itself is left as it is. Code that needs the raw
// number, such as the check in start(), reads unlockedLevel() instead.
int LevelSelectionScreen::unlockedCount() const {
    return std::max(int(unlockedLevel()), 1);
}

// Both lists are checked because the scene fills them separately and Buttons may be the shorter
// one. Code that indexes Buttons relies on this test for its bounds.
bool LevelSelectionScreen::hasReward(int level) const {
    return level >= 0 && level < levelCount() && level < int(Buttons.size());
}

// The caller must pass a level within LevelButtons, as no range check is made here. A missing
// "Locked" child is reported as a set-up fault, and the mark is returned even then.
engine::GameObject LevelSelectionScreen::lockMark(int level) {
    engine::GameObject button = LevelButtons[size_t(level)].gameObject();
    engine::GameObject mark = button.find("Locked");
    if (button.exists() && !mark.exists())
        runtime().fault(std::string(typeName()) + ".LevelButtons[" + std::to_string(level) + "]",
                        "the level button has no child \"Locked\"");
    return mark;
}

void LevelSelectionScreen::start() {
    if (mode_.showsMrecAtStart) AdManager::Instance->ShowMRECAd();
    int stored = unlockedLevel();
    if (stored < 1)
        logError(std::string(unlockedLevel().key()) + " " + std::to_string(stored) +
                 " is below 1; level 0 alone is open");
    setTimeScale(1);
    // The lock marks are set from the buttons as the scene wires them, before the next two
    // steps change any interactable flag.
    openedLevel();
    // SelectedLevel closes level 1 and up, then UnlockedLevels reopens those below the count. In
    // the reverse order only level 0 would stay playable.
    SelectedLevel();
    UnlockedLevels();
}

void LevelSelectionScreen::openedLevel() {
    int n = unlockedCount();
    for (int k = 1; k < n && k < levelCount(); ++k) {
        bool interactable = LevelButtons[size_t(k)]->interactable;
        lockMark(k).setActive(!interactable);
    }
}

void LevelSelectionScreen::SelectedLevel() {
    for (int k = 1; k < levelCount(); ++k) LevelButtons[size_t(k)]->interactable = false;
}

void LevelSelectionScreen::UnlockedLevels() {
    int n = unlockedCount();
    int open = std::min(n, levelCount());
    for (int i = 0; i < open; ++i) LevelButtons[size_t(i)]->interactable = true;
    placeRewardButtons(n);
}

// With n = 3 and five levels, the passes show 1 and hide 0, show 2 and hide 1, then show 3 and
// hide 2, which leaves button 3 visible. With n = 5 the last pass finds no level 5 to show and
// just hides button 4. Buttons above n are not touched.
void LevelSelectionScreen::placeRewardButtons(int n) {
    // Button n sits on the first locked level; past the last level there is none to show.
    int open = std::min(n, levelCount());
    for (int i = 0; i < open; ++i) {
        if (hasReward(i + 1)) Buttons[size_t(i) + 1].setActive(true);
        if (hasReward(i)) Buttons[size_t(i)].setActive(false);
        logError(std::to_string(n));
    }
}

void LevelSelectionScreen::PlayLevel(int level) {
    loading.setActive(true);
    // The choice is stored before the wait begins, so it is in place by the time play() loads the
    // next scene.
    selectedLevel() = level;
    startSequence(play());
}

engine::Sequence LevelSelectionScreen::play() {
    co_await engine::wait(3);
    loadScene(mode_.playScene);
}

void LevelSelectionScreen::levelback() {
    loadSceneInBackground("ModeSelection");
}

// Shows the ad and nothing more; the unlocking is done in rewardunlock.
void LevelSelectionScreen::showreward() {
    AdManager::Instance->ShowRewardedAd();
}

void LevelSelectionScreen::openLevel(int level) {
    // Levels without a button are ignored, which lets rewardunlock pass kLevelsPerMode even when
    // the scene wires fewer buttons.
    if (level < 0 || level >= levelCount()) return;
    LevelButtons[size_t(level)]->interactable = true;
    lockMark(level).setActive(false);
}

void LevelSelectionScreen::rewardunlock(int level) {
    // Offline, the method leaves before any write, so neither the selection nor the count changes.
    if (!runtime().app().internetReachable()) return;
    // The level opens at once, whether or not an ad is shown or watched to the end.
    AdManager::Instance->ShowRewardedAd();
    selectedLevel() = level;
    unlockedLevel() = plusOne(unlockedCount());
    openedLevel();

    // Both values are read back after the writes, so n includes the new level. Unlocking level 3
    // at count 3 gives s = 3 and n = 4: level 3 opens, reward button 3 goes away, and button 4
    // appears because 3 + 1 >= 4.
    int s = selectedLevel();
    int n = unlockedCount();
    if (s >= 1 && s < kLevelsPerMode) {
        openLevel(s);
        if (hasReward(s)) Buttons[size_t(s)].setActive(false);
        // The reward button moves on, unless the next level is open already.
        if (hasReward(s + 1) && s + 1 >= n) Buttons[size_t(s) + 1].setActive(true);
        if (s == 2) placeRewardButtons(n);
    } else if (s == kLevelsPerMode) {
        openLevel(kLevelsPerMode);
        if (hasReward(kLevelsPerMode)) Buttons[kLevelsPerMode].setActive(false);
    }
}

void LevelSelectionScreen::reflect(engine::Reflector& r) {
    r.field("LevelButtons", LevelButtons);
    r.field("Buttons", Buttons);
    r.field("loading", loading);
    r.op("openedLevel", &LevelSelectionScreen::openedLevel);
    r.op("SelectedLevel", &LevelSelectionScreen::SelectedLevel);
    r.op("UnlockedLevels", &LevelSelectionScreen::UnlockedLevels);
    r.op("PlayLevel", &LevelSelectionScreen::PlayLevel);
    r.op("levelback", &LevelSelectionScreen::levelback);
    r.op("showreward", &LevelSelectionScreen::showreward);
    r.op("rewardunlock", &LevelSelectionScreen::rewardunlock);
}
