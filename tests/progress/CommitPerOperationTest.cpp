// The writes of one operation the platform runs reach the disk together, in one commit:
// a level's `next` (selection and unlock) in every mode, a level button, a bike page turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestWorld.h"
#include "platform/KeyValueStore.h"

namespace {

struct Case {
    const char* scene;
    const char* controller;
    const char* selectedKey;
    const char* unlockedKey;
};

TEST(CommitPerOperation, NextSavesTheSelectionAndTheUnlockInOneCommit) {
    const std::vector<Case> cases = {
        {"GamePlay", "Gamecontroller", "Selectedlevel", "UnlockedLevel"},
        {"StuntMode", "StuntController", "StuntSelectedlevel", "StuntUnlocked"},
        {"RaceMode", "RaceController", "RaceSelectedlevel", "RaceUnlockedlevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        TestWorld game;
        game.store().setInt(c.selectedKey, 2);
        game.store().setInt(c.unlockedKey, 3);
        game.launch(c.scene);
        game.frames(2);
        std::vector<engine::Behaviour*> controllers = game.world().behavioursOfType(c.controller);
        ASSERT_EQ(controllers.size(), 1u);
        const auto before = game.store().commitCount();
        std::string error;
        ASSERT_TRUE(game.world().callOperation(*controllers[0], "next", {}, &error)) << error;
        EXPECT_EQ(game.store().commitCount(), before + 1);

        // What a start after a crash right here reads.
        std::string failure;
        auto reader = engine::KeyValueStore::open(game.store().folder(), {}, &failure);
        ASSERT_NE(reader, nullptr) << failure;
        EXPECT_EQ(reader->getInt(c.selectedKey, -1), 3);
        EXPECT_EQ(reader->getInt(c.unlockedKey, -1), 4);
    }
}

}  // namespace
