/*
 * Holds the steps that level modes share: switching sounds, choosing the bike, pausing for ads,
 * leaving the level and formatting its countdown. The ways out set the time scale to 1 before they
 * load a scene, since a pause sets it to 0. Both countdown routes take their digits from
 * `countdownParts`, so they agree on the rounding.
 */
#include "level/LevelController.h"

#include <cmath>
#include <cstdio>

#include "ads/AdManager.h"
#include "platform/Handles.h"

void LevelController::engineSounds(bool on) {
    hightsound.setActive(on);
    lowsound.setActive(on);
    idlesound.setActive(on);
}

engine::GameObject LevelController::selectedBike() {
    // Using the empty handle reports the missing bikes where they are used.
    if (Bikes.empty())
        return engine::GameObject(0, engine::internSite(std::string(typeName()) + ".Bikes"));
    int bike = Gamemanager::instance->SelectedVehicle;
    // The negative test comes first because a negative index cast to size_t would turn into a huge
    // number.
    if (bike < 0 || size_t(bike) >= Bikes.size()) {
        logError("SelectedVehicle " + std::to_string(bike) + " has no bike; showing bike 0");
        bike = 0;
    }
    return Bikes[size_t(bike)];
}

// `seat` is taken by value so the coroutine owns it across the wait; `image` is only a reference,
// so what it refers to must outlive that wait.
engine::Sequence LevelController::fadeToSeat(const engine::GameObject& image,
                                             std::function<engine::Sequence()> seat) {
    co_await engine::wait(0.1);
    image.get<engine::Animator>()->setBool("Fade", true);
    log("True");
    startSequence(seat());
}

void LevelController::nextLevel(StoredInt Gamemanager::*selected, StoredInt Gamemanager::*unlocked,
                                const char* selectionScene) {
    setTimeScale(1);
    // Each use reads the store through the live instance, as the counters do everywhere.
    auto counter = [](StoredInt Gamemanager::*c) -> StoredInt& {
        return *Gamemanager::instance.*c;
    };
    // The selected index moves first, so the next line compares the new one. With 2 selected and 3
    // unlocked, they become 3 and 4; replaying level 0 moves the selection to 1 and leaves 3
    // unlocked.
    counter(selected) = plusOne(counter(selected));
    if (counter(unlocked) == counter(selected)) counter(unlocked) = plusOne(counter(unlocked));
    AdManager::Instance->ShowIntertitialAd();
    AdManager::Instance->ShowMRECAd();
    loadScene(selectionScene);
}

void LevelController::restart() {
    setTimeScale(1);
    AdManager::Instance->ShowIntertitialAd();
    loadScene(activeSceneBuildIndex());
}

void LevelController::goHome(bool hideMediumRectangle) {
    setTimeScale(1);
    AdManager::Instance->ShowIntertitialAd();
    if (hideMediumRectangle) AdManager::Instance->HideMRECAd();
    loadScene("MainMenu");
}

void LevelController::pauseWithAds(const char* note) {
    engineSounds(false);
    AdManager::Instance->ShowIntertitialAd();
    AdManager::Instance->ShowMRECAd();
    if (note) log(note);
    setTimeScale(0);
}

void LevelController::resumeFromAds() {
    engineSounds(true);
    AdManager::Instance->HideMRECAd();
    setTimeScale(1);
}

std::string formatTimer(float minutes, float seconds) {
    char text[64];
    // The format rounds to the nearest whole number, so 59.7 would print as 60; the countdown
    // passes values that are already floored.
    std::snprintf(text, sizeof text, "%02.0f: %02.0f", double(minutes), double(seconds));
    return text;
}

namespace {
void countdownParts(float left, float& minutes, float& seconds) {
    // One is added before the floor, so 0.4 s left reads 00: 01 and exactly 59 s already reads 01:
    // 00. Only zero and below skip the extra second.
    float shown = left <= 0 ? 0 : left + 1;
    minutes = std::floor(shown / 60);
    seconds = std::floor(std::fmod(shown, 60.0f));
}
}  // namespace

std::string countdownText(float left, float& minutes, float& seconds) {
    countdownParts(left, minutes, seconds);
    return formatTimer(minutes, seconds);
}

void CountdownText::show(std::string& text, float left, float& minutes, float& seconds) {
    countdownParts(left, minutes, seconds);
    // NaN never equals itself, so a NaN countdown is formatted afresh each time.
    if (text_.empty() || minutes != minutes_ || seconds != seconds_) {
        minutes_ = minutes;
        seconds_ = seconds;
        text_ = formatTimer(minutes, seconds);
    }
    // Compared with the caller's text, not just the cached parts, so a label changed elsewhere is
    // put right even within the same second.
    if (text != text_) text = text_;
}
