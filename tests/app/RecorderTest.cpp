/*
 * Checks that player input on a small hand-built scene is recorded as a script that can be
 * replayed. The path test requires a target to name exactly one object, with an empty string where
 * no usable name exists. The recording test then drives frames, pointers, a button and a touch,
 * and compares the whole text.
 */
#include "app/Recorder.h"

#include <gtest/gtest.h>

#include "platform/Control.h"
#include "platform/PlayerInput.h"

namespace {

using namespace engine;

/// A screen with a riding control, a button and two namesakes a script cannot tell apart.
struct Screen {
    World world;
    GameObject canvas, accelerate, ok, twin;
    Screen() {
        world.scenes().add("Level", 0, [](World&) {});
        world.launch({}, "Level");
        canvas = world.createObject("Canvas");
        GameObject ui = world.createObject("PlayerUI", canvas);
        accelerate = world.createObject("Accelerate", ui);
        accelerate.add<Control>().axis = "throttle";
        ok = world.createObject("Ok", canvas);
        ok.add<Button>();
        world.createObject("Twin", canvas);
        twin = world.createObject("Twin", canvas);
    }
};

TEST(Recorder, TargetsArePathsThatLeadBackToTheSameObject) {
    Screen s;
    EXPECT_EQ(app::scriptTarget(s.world, s.accelerate), "/Canvas/PlayerUI/Accelerate");
    EXPECT_EQ(app::scriptTarget(s.world, s.ok), "/Canvas/Ok");
    EXPECT_EQ(app::scriptTarget(s.world, s.twin), "");  // the first Twin would answer
    EXPECT_EQ(app::scriptTarget(s.world, s.world.createObject("Two words")), "");
    EXPECT_EQ(app::scriptTarget(s.world, {}), "");
}

TEST(Recorder, WritesWhatThePlayerDidWithTheFramesBetween) {
    Screen s;
    // The given lines open the text as they stand. Frames are counted silently and written as one
    // number before the next recorded line: the five in the loop become "frame 5" ahead of the
    // pointer release.
    app::Recorder recorder(s.world, {"fps 50", "start Level"});
    s.world.runFrame();
    pointerDown(s.world, s.accelerate, 3);
    pointerDown(s.world, s.accelerate, 4);  // a second finger changes nothing to replay
    for (int i = 0; i < 5; ++i) s.world.runFrame();
    pointerUp(s.world, s.accelerate, 3);
    pointerUp(s.world, s.accelerate, 4);
    pressButton(s.world, s.ok);
    s.world.input().report(2, TouchPhase::Began, {10.5f, 20});
    pointerDown(s.world, s.twin);  // no name a script can use: left out, and said so
    s.world.runFrame();
    s.world.runFrame();
    recorder.line("expect scene Level");
    EXPECT_EQ(recorder.text(),
              "fps 50\nstart Level\nframe 1\npointer down /Canvas/PlayerUI/Accelerate\nframe 5\n"
              "pointer up /Canvas/PlayerUI/Accelerate\npress /Canvas/Ok\n"
              "touch began 2 10.5 20\nframe 2\nexpect scene Level\n");
    // The press on the second Twin had no target to write, so the text above lacks it and the
    // recording counts as incomplete.
    EXPECT_FALSE(recorder.complete());
}

}  // namespace
