/*
 * Checks that axis names and ids convert exactly in both directions, and that a control given an
 * unknown axis name can be held without moving an axis. One test walks a table of names; the other
 * presses two controls in one world and reads the result through the world's input.
 */
#include <gtest/gtest.h>

#include "platform/Axis.h"
#include "platform/Control.h"
#include "platform/World.h"

namespace {

using namespace engine;

TEST(Axis, NamesReadAndWriteTheAxisAndNothingElseIsOne) {
    struct Case {
        const char* name;
        Axis::Id id;
    };
    const Case cases[] = {
        {"throttle", Axis::Throttle}, {"brake", Axis::Brake}, {"steer", Axis::Steer},
        {"lean", Axis::Lean},         {"", Axis::None},       {"Throttle", Axis::None},
        {"steering", Axis::None},     {"thrott", Axis::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Axis(c.name).id(), c.id);
        // Every axis's own name reads back as that axis.
        EXPECT_EQ(Axis(Axis(c.id).name()).id(), c.id);
    }
}

TEST(Axis, AControlOfANameNoAxisHasDrivesNoAxis) {
    World world;
    World::Operation op(world);
    GameObject pad = world.createObject("Pad");
    auto& odd = pad.add<Control>();
    // No axis has this name, so the assignment stores Axis::None rather than failing, as the first
    // check below confirms.
    odd.axis = "nitro";
    auto& steer = world.createObject("Right").add<Control>();
    steer.axis = Axis::Steer;
    odd.press(1);
    steer.press(2);
    EXPECT_EQ(odd.axis, Axis::None);
    for (Axis a : {Axis::Throttle, Axis::Brake, Axis::Lean}) EXPECT_EQ(world.input().axis(a), 0);
    EXPECT_EQ(world.input().axis(Axis::Steer), 1);
    EXPECT_EQ(world.input().axis(Axis::None), 0);  // the unknown control is held, yet drives none
}

}  // namespace
