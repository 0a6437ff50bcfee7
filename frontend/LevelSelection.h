#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "progress/Gamemanager.h"

/// What sets the three level selection screens apart: the mode's progress values, the
/// scene a chosen level leads to, and whether the screen asks for the medium rectangle.
struct LevelScreenMode {
    StoredInt Gamemanager::*selected;
    StoredInt Gamemanager::*unlocked;
    const char* playScene;
    bool showsMrecAtStart;
};

/// One level selection screen: a button per level of its mode, the open ones (levels 0 to
/// the mode's unlocked count - 1) playable, the others locked, and a reward button on the
/// first locked level. Every count is read from the progress store at the moment of use.
///
/// The store may hold any count: one below 1 counts as 1 (level 0 is always open), and one
/// at or past the number of levels opens every level and shows no reward button.
class LevelSelectionScreen : public engine::Behaviour {
public:
    /// One button per level; each has a child "Locked", the lock mark.
    std::vector<engine::Ref<engine::Button>> LevelButtons;
    /// The reward buttons, indexed by the level each one opens.
    std::vector<engine::GameObject> Buttons;
    engine::GameObject loading;

    void start() override;
    void reflect(engine::Reflector& r) override;

    void openedLevel();
    void SelectedLevel();
    void UnlockedLevels();
    void PlayLevel(int level);
    void levelback();
    void showreward();
    void rewardunlock(int level);

protected:
    explicit LevelSelectionScreen(const LevelScreenMode& mode) : mode_(mode) {}

private:
    StoredInt& selectedLevel() const;
    StoredInt& unlockedLevel() const;
    /// The unlocked count n as the screen uses it: the stored count, at least 1.
    int unlockedCount() const;
    int levelCount() const { return int(LevelButtons.size()); }
    /// A reward button exists for this level, and the level exists.
    bool hasReward(int level) const;
    /// Shows reward button n (the first locked level) and hides those before it.
    void placeRewardButtons(int n);
    /// Makes a level's button playable and hides its lock mark.
    void openLevel(int level);
    engine::GameObject lockMark(int level);
    engine::Sequence play();

    LevelScreenMode mode_;
};

/// The career screen ("LevelSelection"): leads to "Difficulty".
class levelSelection final : public LevelSelectionScreen {
    PILLION_BEHAVIOUR(levelSelection)
public:
    levelSelection();
};

/// The stunt screen ("StuntLevelSelection"): leads to "StuntMode".
class StuntLevelSelection final : public LevelSelectionScreen {
    PILLION_BEHAVIOUR(StuntLevelSelection)
public:
    StuntLevelSelection();
};

/// The race screen ("RaceLevelSelection"): leads to "RaceMode".
class RaceLevelSelection final : public LevelSelectionScreen {
    PILLION_BEHAVIOUR(RaceLevelSelection)
public:
    RaceLevelSelection();
};
