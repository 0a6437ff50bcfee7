// The bike selection screen's registration, paging bounds and short bike lists.
#include <gtest/gtest.h>

#include "frontend/PlayerSelection.h"
#include "tests/support/TestWorld.h"

namespace {

playerselection& screenOf(TestWorld& game) {
    return *game.world().componentsOfType<playerselection>().at(0);
}

// The instance is a static handle shared by all screens, and it reads as null once its screen is
// destroyed. A later screen takes the place only if it is empty at that moment.
TEST(PlayerSelection, TheFirstLiveInstanceKeepsItsPlace) {
    TestWorld game;
    game.launch("PlayerSelection");
    playerselection& first = screenOf(game);
    EXPECT_EQ(playerselection::instance.get(), &first);

    // A second screen made while the first lives leaves the instance alone.
    auto& second = game.world().createObject("SecondScreen").add<playerselection>();
    // Proves the second screen has already been through its awakening, so the unchanged instance
    // below is a refusal and not a registration still to come.
    EXPECT_TRUE(second.awoken());
    EXPECT_EQ(playerselection::instance.get(), &first);

    // Registration happens at creation only: once the first is gone the place is empty
    // until the next screen is created.
    first.gameObject().destroy();
    game.frames(1);
    // The second screen is still alive here, yet it does not move into the empty place.
    EXPECT_EQ(playerselection::instance.get(), nullptr);
    auto& third = game.world().createObject("ThirdScreen").add<playerselection>();
    EXPECT_EQ(playerselection::instance.get(), &third);
    EXPECT_NE(playerselection::instance.get(), &second);
}

TEST(PlayerSelection, AReloadRegistersTheNewScreen) {
    TestWorld game;
    game.launch("PlayerSelection");
    game.frames(1);
    // The serial is kept instead of the pointer: the old screen is gone after the reload, and a
    // new one could be allocated at the same address.
    engine::Serial before = playerselection::instance.serial();
    game.world().loadScene("PlayerSelection");
    game.frames(1);
    ASSERT_NE(playerselection::instance.get(), nullptr);
    EXPECT_NE(playerselection::instance.serial(), before);
    EXPECT_EQ(playerselection::instance.get(), &screenOf(game));
}

// With three bikes the index runs from 0 to 2. The shown index, the stored "SelectedVehicle", the
// one active preview and the two arrows must agree after every press.
TEST(PlayerSelection, PagingStopsAtBothEndsAndKeepsTheIndexInStep) {
    TestWorld game;
    game.launch("PlayerSelection");
    game.frames(1);
    playerselection& s = screenOf(game);
    struct Step {
        bool next;
        int shown;
    };
    // Pressing past either end (as a script's call can) changes nothing.
    const Step steps[] = {{false, 0}, {true, 1},  {true, 2},  {true, 2}, {true, 2},
                          {false, 1}, {false, 0}, {false, 0}, {true, 1}};
    for (const Step& step : steps) {
        if (step.next)
            s.Next();
        else
            s.Previous();
        game.frames(1);
        EXPECT_EQ(s.currentplayer, step.shown);
        EXPECT_EQ(game.store().getInt("SelectedVehicle"), step.shown);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.playerattributes[size_t(i)].player.activeSelf(), i == step.shown);
        EXPECT_EQ(s.previousB.activeSelf(), step.shown != 0);
        EXPECT_EQ(s.nextB.activeSelf(), step.shown != 2);
    }
    // rfind with position 0 matches only at the start of the line, so this rejects lines that
    // begin with "fault".
    for (const auto& line : game.trace().lines()) EXPECT_NE(line.rfind("fault", 0), 0u) << line;
}

TEST(PlayerSelection, ABikeListShorterThanTheIndexIsAFaultNotACrash) {
    TestWorld game;
    game.launch("PlayerSelection");
    game.frames(1);
    playerselection& s = screenOf(game);
    // One record is left, so index 0 is also the last and Next has nowhere to go.
    s.playerattributes.resize(1);
    s.Next();
    EXPECT_EQ(s.currentplayer, 0);
    game.frames(1);
    EXPECT_FALSE(s.nextB.activeSelf());

    // Set directly, past the bounds that Next and Previous keep. Two frames, MapValues and
    // UnLockPlayer then run with record 5 missing, and the fault is still traced just once.
    s.currentplayer = 5;
    game.frames(2);
    s.MapValues();
    s.UnLockPlayer();
    EXPECT_EQ(game.tracedCount("fault playerselection.playerattributes: no bike record 5"), 1);
    EXPECT_FALSE(game.store().hasKey("Unlockedplayer1"));
}

TEST(PlayerSelection, TheRecordsComeFromTheScene) {
    TestWorld game;
    game.launch("PlayerSelection");
    playerselection& s = screenOf(game);
    ASSERT_EQ(s.playerattributes.size(), 3u);
    EXPECT_FALSE(s.playerattributes[0].Locked);
    EXPECT_TRUE(s.playerattributes[1].Locked);
    EXPECT_TRUE(s.playerattributes[2].Locked);
    for (const PlayerAttributes& bike : s.playerattributes) {
        EXPECT_EQ(bike.player.parent(), s.players);
        // The ratings are fractions above 0 and up to 1, whereas the gauges checked below span 0
        // to 100.
        for (float f : {bike.speed, bike.handling, bike.grip, bike.brake}) {
            EXPECT_GT(f, 0);
            EXPECT_LE(f, 1);
        }
    }
    EXPECT_GT(s.playerattributes[1].price, 0);
    EXPECT_GT(s.playerattributes[2].price, s.playerattributes[1].price);
    for (auto* gauge : {s.speedslider.get(), s.Handlingslider.get(), s.Boostslider.get()}) {
        // The assertion leaves the test on a null gauge, before the next lines dereference it.
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->minValue(), 0);
        EXPECT_EQ(gauge->maxValue(), 100);
    }
}

}  // namespace
