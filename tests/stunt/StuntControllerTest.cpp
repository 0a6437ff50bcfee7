// The stunt controller's timer text and its behaviour on a badly wired scene.
#include <gtest/gtest.h>

#include <string>

#include "stunt/BikeChange.h"
#include "stunt/Finish.h"
#include "stunt/LevelFailedTrigger.h"
#include "stunt/StuntController.h"
#include "stunt/StuntModetrigger1.h"
#include "tests/support/TestWorld.h"

namespace {

// DisplayTime is called directly and the text read straight after, with no frame between.
TEST(StuntTimer, ShowsWholeMinutesAndSecondsRoundedUp) {
    TestWorld game;
    game.launch("StuntMode");
    StuntController& sc = *StuntController::instance.get();
    struct Case {
        float left;
        const char* shown;
    };
    // Any time left above zero shows the next whole second, even when it is whole already: 75.3
    // gives 76 s, 01: 16, and 60 gives 61 s, 01: 01. Zero and below show 00: 00. Minutes are not
    // capped or rolled into hours, so 5999 becomes 6000 s, 100: 00.
    const Case cases[] = {
        {75.3f, "01: 16"}, {59.3f, "01: 00"}, {0.6f, "00: 01"},   {0.0001f, "00: 01"},
        {0, "00: 00"},     {-4, "00: 00"},    {119.5f, "02: 00"}, {60, "01: 01"},
        {180, "03: 01"},   {5999, "100: 00"},
    };
    for (const Case& c : cases) {
        sc.DisplayTime(c.left);
        EXPECT_EQ(sc.timerTxT->text, c.shown) << c.left << " s left";
    }
}

TEST(StuntController, TheFirstEndWins) {
    struct Case {
        StuntEnd first;
        StuntEnd later;
        bool laterShows;
    };
    // All nine pairs of the three ends. A repeat of the same end is accepted again, while a
    // different one is refused.
    const Case cases[] = {
        {StuntEnd::Finish, StuntEnd::Finish, true},
        {StuntEnd::Finish, StuntEnd::FailureVolume, false},
        {StuntEnd::Finish, StuntEnd::Timeout, false},
        {StuntEnd::FailureVolume, StuntEnd::FailureVolume, true},
        {StuntEnd::FailureVolume, StuntEnd::Finish, false},
        {StuntEnd::FailureVolume, StuntEnd::Timeout, false},
        {StuntEnd::Timeout, StuntEnd::Timeout, true},
        {StuntEnd::Timeout, StuntEnd::Finish, false},
        {StuntEnd::Timeout, StuntEnd::FailureVolume, false},
    };
    for (const Case& c : cases) {
        // A new controller for each pair, outside any world, so no earlier claim is left over.
        StuntController sc;
        ASSERT_TRUE(sc.claimEnd(c.first));
        EXPECT_EQ(sc.claimEnd(c.later), c.laterShows) << int(c.first) << " then " << int(c.later);
        // The recorded end stays the first one, whether the later claim was accepted or not.
        EXPECT_EQ(sc.levelEnd(), c.first);
    }
}

/// A controller and stunt triggers in a scene that wired nothing: every use of a missing
/// reference is a set-up fault, never a crash.
TEST(StuntController, AnUnwiredSceneReportsFaultsAndGoesOn) {
    TestWorld game;
    game.launch("Splash");
    engine::World& w = game.world();
    engine::GameObject body = w.createObject("Body");
    // The tag and the rigid body make this object pass for the player's bike in the triggers'
    // eyes.
    body.setTag("Player");
    body.add<engine::RigidBody>();

    engine::GameObject triggers = w.createObject("Triggers");
    triggers.add<Finish>();
    triggers.add<LevelFailedTrigger>();
    triggers.add<StuntModetrigger1>();
    triggers.add<bikechange>();
    // No controller yet: the triggers reach an empty instance.
    w.collide(triggers, body);
    // Enter, a few frames, then exit: the whole visit takes place before a controller exists.
    w.triggerEnter(triggers, body);
    game.frames(3);
    w.triggerExit(triggers, body);

    engine::GameObject controller = w.createObject("StuntController");
    auto& sc = controller.add<StuntController>();
    // Adding the component must publish the instance at once, before a frame runs; the calls below
    // and the second trigger visit depend on it.
    ASSERT_EQ(StuntController::instance.get(), &sc);
    game.frames(2);
    // Called by hand, since nothing in this scene would call them.
    sc.walking();
    sc.timestop();
    sc.timeresume();
    // The same triggers again, now with an instance that exists but has none of its references
    // wired.
    w.triggerEnter(triggers, body);
    // A long run, so that work spread over later frames also meets the missing references.
    game.frames(400);
    EXPECT_TRUE(game.traced("fault StuntController.levels: no stunt level records"));
    EXPECT_TRUE(game.traced("fault StuntController.Bikes: empty reference used"));
    EXPECT_TRUE(
        game.traced("fault StuntController.instance: empty reference used (StuntController)"));
    // Without a controller the triggers stop at the missing instance.
    EXPECT_FALSE(game.traced("fault (unnamed): empty reference used"));
    // Exactly one: a reference used again and again over hundreds of frames must not flood the
    // trace with the same fault.
    EXPECT_EQ(game.tracedCount("fault StuntController.timerTxT: empty reference used (Text)"), 1);
}

}  // namespace
