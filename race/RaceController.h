#pragma once
#include <vector>

#include "level/LevelController.h"
#include "platform/Behaviour.h"

/// One race level: its track and scenery, and the laps the player must ride to win.
struct Level_Attr {
    engine::GameObject LevelObject;
    int TotalLaps = 0;

    void reflect(engine::Reflector& r) {
        r.field("LevelObject", LevelObject);
        r.field("TotalLaps", TotalLaps);
    }
};

/// Runs one race in "RaceMode": prepares the selected level, counts "3", "2", "1", "GO..."
/// down, then releases the player's controls and the rivals together. The lap and finish
/// triggers reach it through `instance` to count laps and to show the win or loss panel.
class RaceController : public LevelController {
    PILLION_BEHAVIOUR(RaceController)
public:
    static engine::StaticRef<RaceController> instance;

    std::vector<Level_Attr> levels;
    engine::Ref<engine::TextLabel> timecount;
    int Lap = 0;
    int enemyLap = -1;
    engine::Ref<engine::TextLabel> Laps;
    engine::Ref<engine::TextLabel> TotalLaps;
    engine::GameObject lvl1enemy;
    engine::GameObject lvl2enemy1;
    engine::GameObject lvl3enemy1;
    engine::GameObject lvl4enemy1;
    engine::GameObject lvl4enemy2;
    engine::GameObject lvl5enemy1;
    engine::GameObject lvl5enemy2;
    engine::GameObject lvl6enemy1;
    engine::GameObject lvl6enemy2;
    engine::GameObject lvl6enemy3;
    engine::GameObject rain;

    void awake() override;
    void start() override;
    void update() override;
    void reflect(engine::Reflector& r) override;

    void next();
    void Home();
    void timestop();
    void timeresume();

    /// The record of the selected race level. A stored index without a record races level 0
    /// and says so in one error line per value; null only when the scene has no records.
    Level_Attr* selectedLevel();
    /// The laps of the selected level (0 when the scene has no records).
    int selectedTotalLaps();

private:
    engine::Sequence TimeCount();
    void startRivals();

    void release(engine::GameObject rival);

    /// The out-of-range level index already reported, so the per-frame reads log it once.
    bool levelReported = false;
    int reportedLevel = 0;
};
