/*
 * Runs a race from the countdown to the rivals' release and keeps the lap labels current. start
 * silences the engines, launches TimeCount and shows the selected level and bike. TimeCount then
 * paces itself with waits and ends by enabling the player's UI, the engine sounds and the rivals.
 * Lap is not changed here: the player's finish trigger raises it through instance, and update
 * copies it to the screen.
 */
#include "race/RaceController.h"

#include <iterator>
#include <string>

#include "ads/AdManager.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"

engine::StaticRef<RaceController> RaceController::instance{"RaceController.instance"};

void RaceController::awake() {
    instance = *this;
}

Level_Attr* RaceController::selectedLevel() {
    // The frame update reads the index every frame: one line per bad value is enough.
    return recordAt(levels, &Gamemanager::RaceSelectedlevel, "race", "racing level 0",
                    &levelReported, &reportedLevel);
}

int RaceController::selectedTotalLaps() {
    Level_Attr* record = selectedLevel();
    return record ? record->TotalLaps : 0;
}

void RaceController::start() {
    AdManager::Instance->HideMRECAd();
    engineSounds(false);
    // The countdown's first step only begins its first wait, so the level is in place
    // before anything of the countdown shows.
    startSequence(TimeCount());
    if (Level_Attr* record = selectedLevel()) record->LevelObject.setActive(true);

    if (!Bikes.empty()) selectedBike().setActive(true);

    // This is the stored index itself, not the record selectedLevel settled on. With six records a
    // stored 9 races level 0's track, but gets no rain here and no rivals in startRivals. Indexes
    // count from 0, so 5 is the sixth level.
    int level = Gamemanager::instance->RaceSelectedlevel;
    if (level == 1 || level == 2 || level == 5) rain.setActive(true);
}

engine::Sequence RaceController::TimeCount() {
    // Each wait suspends the sequence for a second: "3" shows after one, "2" after two, "1" after
    // three, "GO..." after four, and the player and rivals are released after five.
    co_await engine::wait(1);
    timecount.gameObject().get<engine::AudioSource>()->enabled = true;
    timecount->setColor(1, 0.92156863f, 0.015686275f, 1);
    timecount->text = "3";
    co_await engine::wait(1);
    timecount->setColor(0, 1, 0, 1);
    timecount->text = "2";
    co_await engine::wait(1);
    timecount->setColor(0, 0, 1, 1);
    timecount->text = "1";
    co_await engine::wait(1);
    timecount->setColor(1, 0, 0, 1);
    timecount->text = "GO...";
    co_await engine::wait(1);
    // The label stops drawing; its sound is left to play out.
    timecount->enabled = false;
    playerUI.setActive(true);
    engineSounds(true);
    startRivals();
}

void RaceController::release(engine::GameObject rival) {
    rival.get<engine::SplineFollower>()->enabled = true;
    rival.get<engine::AudioSource>()->enabled = true;
}

namespace {
using Rival = engine::GameObject RaceController::*;
/// The rivals each race level releases at GO, as the controller's named fields, one row a
/// level (a level races at most three).
constexpr Rival kRivals[][3] = {
    {&RaceController::lvl1enemy},
    {&RaceController::lvl2enemy1},
    {&RaceController::lvl3enemy1},
    {&RaceController::lvl4enemy1, &RaceController::lvl4enemy2},
    {&RaceController::lvl5enemy1, &RaceController::lvl5enemy2},
    {&RaceController::lvl6enemy1, &RaceController::lvl6enemy2, &RaceController::lvl6enemy3},
};
// The row count comes from the initializer, so adding or dropping a level in only one of the two
// places stops the build.
static_assert(std::size(kRivals) == kLevelsPerMode, "one row a race level");
}  // namespace

void RaceController::startRivals() {
    // Keyed by the stored value itself: a level without a row races without rivals.
    int level = Gamemanager::instance->RaceSelectedlevel;
    // The range check has to come before the index below, because the stored value may be negative
    // or past the last row.
    if (level < 0 || level >= int(std::size(kRivals))) return;
    // Shorter rows are padded with null member pointers, which the test skips: level 3 releases
    // lvl4enemy1 and lvl4enemy2 and passes over the empty third slot.
    for (Rival rival : kRivals[level])
        if (rival) release(this->*rival);
}

void RaceController::update() {
    TotalLaps->text = std::to_string(selectedTotalLaps());
    Laps->text = std::to_string(Lap);
}

void RaceController::next() {
    nextLevel(&Gamemanager::RaceSelectedlevel, &Gamemanager::RaceUnlockedlevel,
              "RaceLevelSelection");
}

void RaceController::Home() {
    goHome(false);
}

void RaceController::timestop() {
    pauseWithAds();
}

void RaceController::timeresume() {
    resumeFromAds();
}

void RaceController::reflect(engine::Reflector& r) {
    r.field("levels", levels);
    r.field("playerUI", playerUI);
    r.field("timecount", timecount);
    r.field("hightsound", hightsound);
    r.field("lowsound", lowsound);
    r.field("idlesound", idlesound);
    r.field("levelComplete", levelComplete);
    r.field("levelFailed", levelFailed);
    r.field("Lap", Lap);
    r.field("enemyLap", enemyLap);
    r.field("Laps", Laps);
    r.field("TotalLaps", TotalLaps);
    r.field("lvl1enemy", lvl1enemy);
    r.field("lvl2enemy1", lvl2enemy1);
    r.field("lvl3enemy1", lvl3enemy1);
    r.field("lvl4enemy1", lvl4enemy1);
    r.field("lvl4enemy2", lvl4enemy2);
    r.field("lvl5enemy1", lvl5enemy1);
    r.field("lvl5enemy2", lvl5enemy2);
    r.field("lvl6enemy1", lvl6enemy1);
    r.field("lvl6enemy2", lvl6enemy2);
    r.field("lvl6enemy3", lvl6enemy3);
    r.field("rain", rain);
    r.field("Bikes", Bikes);
    r.field("instance", instance);
    r.field("levelReported", levelReported);
    r.field("reportedLevel", reportedLevel);
    r.op("next", &RaceController::next);
    // restart comes from LevelController; the other four are defined in this class.
    r.op("restart", &RaceController::restart);
    r.op("Home", &RaceController::Home);
    r.op("timestop", &RaceController::timestop);
    r.op("timeresume", &RaceController::timeresume);
}
