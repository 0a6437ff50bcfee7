/*
 * Checks that the saved progress values are plain views of the key-value store, with no copy of
 * their own. One table of member pointers drives the same read, write and outside-change sequence
 * over the properties. The other tests cover which object is the current instance after a second
 * one or a relaunch, and the step helpers at the ends of the int range, which need no world.
 */
#include "progress/Gamemanager.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/TestWorld.h"

namespace {

struct Property {
    StoredInt Gamemanager::*member;
    const char* key;
    int fallback;
};

// The three unlock counts for levels fall back to 1, the other entries to 0.
const Property kProperties[] = {
    {&Gamemanager::Selectedlevel, "Selectedlevel", 0},
    {&Gamemanager::UnlockedLevel, "UnlockedLevel", 1},
    {&Gamemanager::StuntSelectedlevel, "StuntSelectedlevel", 0},
    {&Gamemanager::StuntUnlockedlevel, "StuntUnlocked", 1},
    {&Gamemanager::RaceSelectedlevel, "RaceSelectedlevel", 0},
    {&Gamemanager::RaceUnlockedlevel, "RaceUnlockedlevel", 1},
    {&Gamemanager::SelectedVehicle, "SelectedVehicle", 0},
    {&Gamemanager::Unlockedplayer1, "Unlockedplayer1", 0},
    {&Gamemanager::Unlockedplayer2, "Unlockedplayer2", 0},
    {&Gamemanager::Unlockedplayer3, "Unlockedplayer3", 0},
    {&Gamemanager::TotalEarning, "TotalEarning", 0},
    {&Gamemanager::okybtn, "okybtn", 0},
};

TEST(Gamemanager, EveryPropertyReadsItsKeyOrItsDefaultAndWritesStraightThrough) {
    TestWorld game;
    game.launch("GamePlay");
    Gamemanager& store = *Gamemanager::instance;
    for (const Property& p : kProperties) {
        SCOPED_TRACE(p.key);
        EXPECT_EQ(int(store.*p.member), p.fallback);
        // Has to come before the write: reading a missing key must yield the fallback without
        // storing it.
        EXPECT_FALSE(game.store().hasKey(p.key));
        // 41 matches no fallback, so a lost write cannot pass as a default.
        store.*p.member = 41;
        EXPECT_EQ(game.store().getInt(p.key), 41);
        game.store().setInt(p.key, -7);  // nothing cached: the next read sees it
        EXPECT_EQ(int(store.*p.member), -7);
    }
    // The stunt count lives under "StuntUnlocked" only.
    EXPECT_FALSE(game.store().hasKey("StuntUnlockedlevel"));
}

TEST(Gamemanager, TheNewestStoreObjectIsTheInstanceAndTheValuesOutliveIt) {
    TestWorld game;
    game.launch("GamePlay");
    Gamemanager::instance->Selectedlevel = 3;
    Gamemanager* first = Gamemanager::instance.get();
    auto& second = game.world().createObject("AnotherStore").add<Gamemanager>();
    EXPECT_EQ(Gamemanager::instance.get(), &second);
    EXPECT_NE(first, &second);
    game.world().resetForRelaunch();
    EXPECT_FALSE(Gamemanager::instance.exists());
    game.launch("GamePlay");
    // The objects that took the 3 are gone, so it can only come from the store.
    EXPECT_EQ(int(Gamemanager::instance->Selectedlevel), 3);
}

TEST(Gamemanager, CounterStepsSaturateInsteadOfWrapping) {
    EXPECT_EQ(plusOne(0), 1);
    EXPECT_EQ(plusOne(-1), 0);
    EXPECT_EQ(plusOne(INT_MAX), INT_MAX);
    EXPECT_EQ(minusOne(0), -1);
    EXPECT_EQ(minusOne(INT_MIN), INT_MIN);
    // Compiles only while plusOne can be evaluated at compile time.
    static_assert(plusOne(INT_MAX - 1) == INT_MAX);
}

}  // namespace
