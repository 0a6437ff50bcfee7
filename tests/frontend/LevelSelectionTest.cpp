// The level selection screens on every stored count, and the reward unlock's bounds.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "frontend/LevelSelection.h"
#include "tests/support/TestWorld.h"

namespace {

struct Screen {
    const char* scene;
    const char* type;
    const char* selectedKey;
    const char* unlockedKey;
};

const Screen kScreens[] = {
    {"LevelSelection", "levelSelection", "Selectedlevel", "UnlockedLevel"},
    {"StuntLevelSelection", "StuntLevelSelection", "StuntSelectedlevel", "StuntUnlocked"},
    {"RaceLevelSelection", "RaceLevelSelection", "RaceSelectedlevel", "RaceUnlockedlevel"},
};

constexpr int kLevels = 6;

LevelSelectionScreen& started(TestWorld& game, const Screen& screen) {
    game.launch(screen.scene);
    game.frames(1);
    auto found = game.world().behavioursOfType(screen.type);
    EXPECT_EQ(found.size(), 1u);
    return *dynamic_cast<LevelSelectionScreen*>(found.at(0));
}

bool lockShown(LevelSelectionScreen& s, int level) {
    return s.LevelButtons[size_t(level)].gameObject().find("Locked").activeSelf();
}

/// Levels 0 to open - 1 playable with their lock marks hidden, the rest locked with their
/// marks shown, and the reward button on `reward` alone (none when -1).
void expectScreen(LevelSelectionScreen& s, int open, int reward, const std::string& what) {
    ASSERT_EQ(s.LevelButtons.size(), size_t(kLevels)) << what;
    ASSERT_EQ(s.Buttons.size(), size_t(kLevels)) << what;
    for (int k = 0; k < kLevels; ++k) {
        EXPECT_EQ(s.LevelButtons[size_t(k)]->interactable, k < open) << what << ", level " << k;
        EXPECT_EQ(lockShown(s, k), k != 0 && k >= open) << what << ", lock of level " << k;
        EXPECT_EQ(s.Buttons[size_t(k)].activeSelf(), k == reward) << what << ", reward " << k;
    }
}

TEST(LevelSelection, ScreenStartOnEveryStoredCount) {
    struct Case {
        int stored;
        int open;
        int reward;  // -1: none
        int errorLines;
    };
    const Case cases[] = {
        {1, 1, 1, 1},    {2, 2, 2, 2},        {5, 5, 5, 5}, {6, 6, -1, 6}, {7, 6, -1, 6},
        {100, 6, -1, 6}, {INT_MAX, 6, -1, 6}, {0, 1, 1, 1}, {-5, 1, 1, 1}, {INT_MIN, 1, 1, 1},
    };
    for (const Screen& screen : kScreens) {
        for (const Case& c : cases) {
            TestWorld game;
            game.store().setInt(screen.unlockedKey, c.stored);
            LevelSelectionScreen& s = started(game, screen);
            std::string what = std::string(screen.type) + " with " + std::to_string(c.stored);
            expectScreen(s, c.open, c.reward, what);
            // The count used, once per open level (and never past the buttons).
            int used = c.stored < 1 ? 1 : c.stored;
            EXPECT_EQ(game.tracedCount("error " + std::to_string(used)), c.errorLines) << what;
            std::string below = "error " + std::string(screen.unlockedKey) + " " +
                                std::to_string(c.stored) + " is below 1; level 0 alone is open";
            EXPECT_EQ(game.tracedCount(below), c.stored < 1 ? 1 : 0) << what;
            EXPECT_EQ(game.world().timeScale(), 1.0f);
            // The stored count is read, never rewritten, by the screen start.
            EXPECT_EQ(game.store().getInt(screen.unlockedKey), c.stored) << what;
        }
    }
}

TEST(LevelSelection, RewardUnlock) {
    struct Case {
        int stored;
        int level;
        bool online;
        int countAfter;
        int selectedAfter;
        int open;    // levels playable on this screen afterwards
        int reward;  // the one reward button shown afterwards, -1 for none
    };
    const Case cases[] = {
        {1, 1, true, 2, 1, 2, 2},               // the first locked level
        {1, 1, false, 1, 9, 1, 1},              // offline: nothing at all
        {4, 4, true, 5, 4, 5, 5},               // the reward moves on to level 5
        {5, 5, true, 6, 5, 6, -1},              // the last level: no button after it
        {6, 6, true, 7, 6, 6, -1},              // past the buttons: nothing to open
        {7, 6, true, 8, 6, 6, -1},              // what `next` leaves after the last level
        {INT_MAX, 3, true, INT_MAX, 3, 6, -1},  // the count saturates
        {-5, 1, true, 2, 1, 2, 2},              // a count below 1 counts from 1
        {2, 0, true, 3, 0, 2, 2},               // level 0: the buttons wait for the next start
        {2, 2, true, 3, 2, 3, 3},               // level 2 places the buttons again
    };
    for (const Screen& screen : kScreens) {
        for (const Case& c : cases) {
            TestWorld game;
            game.online = c.online;
            game.store().setInt(screen.unlockedKey, c.stored);
            game.store().setInt(screen.selectedKey, 9);
            LevelSelectionScreen& s = started(game, screen);
            s.rewardunlock(c.level);
            std::string what = std::string(screen.type) + " with " + std::to_string(c.stored) +
                               ", rewardunlock(" + std::to_string(c.level) + ")" +
                               (c.online ? "" : " offline");
            EXPECT_EQ(game.store().getInt(screen.unlockedKey), c.countAfter) << what;
            EXPECT_EQ(game.store().getInt(screen.selectedKey), c.selectedAfter) << what;
            for (int k = 0; k < kLevels; ++k) {
                EXPECT_EQ(s.LevelButtons[size_t(k)]->interactable, k < c.open)
                    << what << ", level " << k;
                EXPECT_EQ(s.Buttons[size_t(k)].activeSelf(), k == c.reward)
                    << what << ", reward " << k;
            }
            // Every open level's lock mark is hidden.
            for (int k = 1; k < c.open; ++k)
                EXPECT_FALSE(lockShown(s, k)) << what << ", lock " << k;
            for (const auto& line : game.trace().lines())
                EXPECT_NE(line.rfind("fault", 0), 0u) << what << ": " << line;
        }
    }
}

TEST(LevelSelection, RewardUnlockOfLevelZeroRefreshesTheLockMarks) {
    // With 2 open, rewardunlock(0) counts 3: level 2's button is still locked, so its mark
    // shows; the next screen start opens it.
    TestWorld game;
    game.store().setInt("UnlockedLevel", 2);
    LevelSelectionScreen& s = started(game, kScreens[0]);
    s.rewardunlock(0);
    EXPECT_TRUE(lockShown(s, 2));
    EXPECT_FALSE(s.LevelButtons[2]->interactable);
    game.launch("LevelSelection");
    game.frames(1);
    auto& again =
        *dynamic_cast<LevelSelectionScreen*>(game.world().behavioursOfType("levelSelection").at(0));
    expectScreen(again, 3, 3, "after the restart");
}

TEST(LevelSelection, ShortButtonListsAreNeverIndexedPast) {
    // A screen wired with fewer reward buttons than levels, and a level button without its
    // lock mark: the screen works with what is there and reports the missing mark.
    TestWorld game;
    game.store().setInt("UnlockedLevel", 3);
    LevelSelectionScreen& s = started(game, kScreens[0]);
    s.Buttons.resize(2);
    s.LevelButtons[2].gameObject().find("Locked").destroy();
    game.frames(1);
    s.openedLevel();
    s.SelectedLevel();
    s.UnlockedLevels();
    EXPECT_TRUE(s.LevelButtons[2]->interactable);
    EXPECT_FALSE(s.LevelButtons[3]->interactable);
    EXPECT_FALSE(s.Buttons[0].activeSelf());
    EXPECT_FALSE(s.Buttons[1].activeSelf());
    EXPECT_TRUE(game.traced(
        "fault levelSelection.LevelButtons[2]: the level button has no child \"Locked\""));
    s.rewardunlock(3);
    s.rewardunlock(1);
    EXPECT_EQ(game.store().getInt("UnlockedLevel"), 5);
}

}  // namespace
