/*
 * Checks how pointer events on controls become axis values, and which of those events the input
 * observer hears about. A fixture builds a panel of controls and logs each observed event as a
 * word and an object name; the tests drive it with pointers, buttons and sliders, then compare
 * axis readings and the log. Hiding the panel brings out the main rule: a hidden control gives no
 * input, yet who holds it is still tracked.
 */
#include "platform/Control.h"

#include <gtest/gtest.h>

#include "platform/PlayerInput.h"

namespace {

using namespace engine;

/// A screen of riding controls under one panel, and what the input observer saw.
struct Controls {
    World world;
    GameObject panel, accelerate, brake, left, right;
    std::vector<std::string> seen;
    Controls() {
        // Launch takes the level by name, so the scene is registered first. Its builder is empty;
        // the objects are made by hand below.
        world.scenes().add("Level", 0, [](World&) {});
        world.launch({}, "Level");
        panel = world.createObject("PlayerUI");
        accelerate = control("Accelerate", "throttle", 1);
        brake = control("Brake", "brake", 1);
        left = control("Left", "steer", -1);
        right = control("Right", "steer", 1);
        // The lambda keeps a pointer to this fixture, so the fixture must stay where it was built.
        world.input().setObserver([this](const InputEvent& e) {
            // Indexed by the event's kind, so the words must stay in the order of the enumerators.
            static const char* kinds[] = {"down", "up", "press", "slide"};
            seen.push_back(std::string(kinds[int(e.kind)]) + " " + e.target.name());
        });
    }
    // Makes a child of the panel, so that hiding the panel hides the control too. While held, the
    // control adds its value to the axis: Left's -1 and Right's 1 sum to 0.
    GameObject control(const char* name, const char* axis, float value) {
        GameObject o = world.createObject(name, panel);
        auto& c = o.add<Control>();
        c.axis = axis;
        c.value = value;
        return o;
    }
    float axis(const char* name) { return world.input().axis(name); }
};

TEST(Control, AnAxisIsTheClampedSumOfItsHeldControls) {
    Controls c;
    EXPECT_EQ(c.axis("throttle"), 0);
    EXPECT_EQ(c.axis("nothing"), 0);
    pointerDown(c.world, c.accelerate);
    pointerDown(c.world, c.right);
    EXPECT_EQ(c.axis("throttle"), 1);
    EXPECT_EQ(c.axis("steer"), 1);
    EXPECT_EQ(c.axis("brake"), 0);
    // Both steering controls held cancel out; two of one kind never exceed full lock.
    pointerDown(c.world, c.left);
    EXPECT_EQ(c.axis("steer"), 0);
    // Left gives -1 and three right-hand controls give 1 each, a raw sum of 2, so a reading of 1
    // shows the clamp.
    c.control("Right2", "steer", 1).get<Control>()->press(7);
    c.control("Right3", "steer", 1).get<Control>()->press(7);
    EXPECT_EQ(c.axis("steer"), 1);
    pointerUp(c.world, c.accelerate);
    EXPECT_EQ(c.axis("throttle"), 0);
}

TEST(Control, AControlOutsideTheActiveHierarchyGivesNoInputButStaysHeld) {
    Controls c;
    pointerDown(c.world, c.accelerate);
    c.panel.setActive(false);
    EXPECT_EQ(c.axis("throttle"), 0);
    // A pointer that goes down on a hidden control holds it, and it drives once it shows...
    pointerDown(c.world, c.brake);
    EXPECT_TRUE(c.brake.get<Control>()->held());
    EXPECT_EQ(c.axis("brake"), 0);
    // Throttle returns without a new press, because Accelerate has been held since before the
    // panel was hidden.
    c.panel.setActive(true);
    EXPECT_EQ(c.axis("throttle"), 1);
    EXPECT_EQ(c.axis("brake"), 1);
    // ...and a finger lifted from one while it is hidden lets it go.
    c.panel.setActive(false);
    pointerUp(c.world, c.accelerate);
    pointerUp(c.world, c.brake);
    c.panel.setActive(true);
    EXPECT_EQ(c.axis("throttle"), 0);
    EXPECT_EQ(c.axis("brake"), 0);
    // A recording keeps them all, so that its replay holds what the session held.
    EXPECT_EQ(c.seen, (std::vector<std::string>{"down Accelerate", "down Brake", "up Accelerate",
                                                "up Brake"}));
}

/// Notes the pointer callbacks it receives.
class PointerNotes final : public Behaviour {
    PILLION_BEHAVIOUR(PointerNotes)
public:
    int downs = 0, ups = 0;
    void onPointerDown() override { ++downs; }
    void onPointerUp() override { ++ups; }
};

TEST(Control, OnlyObjectsActiveInTheHierarchyHearOfAPointer) {
    Controls c;
    auto& onControl = c.accelerate.add<PointerNotes>();
    GameObject area = c.world.createObject("Area", c.panel);
    auto& onArea = area.add<PointerNotes>();
    c.panel.setActive(false);
    // Accelerate has a Control, so its hidden press is logged, but the PointerNotes beside it
    // hears nothing.
    pointerDown(c.world, c.accelerate);
    pointerDown(c.world, area);  // no control there: a hidden object takes no pointer
    pointerUp(c.world, c.accelerate);
    pointerUp(c.world, area);
    EXPECT_EQ(onControl.downs + onControl.ups + onArea.downs + onArea.ups, 0);
    EXPECT_EQ(c.seen, (std::vector<std::string>{"down Accelerate", "up Accelerate"}));
    c.panel.setActive(true);
    pointerDown(c.world, c.accelerate);
    pointerDown(c.world, area);
    pointerUp(c.world, area);
    EXPECT_EQ(onControl.downs, 1);
    EXPECT_EQ(onArea.downs, 1);
    EXPECT_EQ(onArea.ups, 1);
}

TEST(Control, EachHolderHoldsOnItsOwnAndTheObserverSeesOnlyChanges) {
    Controls c;
    pointerDown(c.world, c.accelerate, 1);
    pointerDown(c.world, c.accelerate, 2);
    pointerDown(c.world, c.accelerate, 2);  // the same finger again changes nothing
    // Finger 2 still holds, so this lift neither changes the axis nor reaches the log; only the
    // last holder's lift does.
    pointerUp(c.world, c.accelerate, 1);
    EXPECT_EQ(c.axis("throttle"), 1);
    pointerUp(c.world, c.accelerate, 2);
    EXPECT_EQ(c.axis("throttle"), 0);
    pointerUp(c.world, c.accelerate, 2);
    EXPECT_EQ(c.seen, (std::vector<std::string>{"down Accelerate", "up Accelerate"}));
}

TEST(Control, ARemovedControlIsNoLongerHeld) {
    Controls c;
    pointerDown(c.world, c.accelerate);
    c.accelerate.destroy();
    // The input is read after a full frame, by which time the removal has been carried out.
    c.world.runFrame();
    EXPECT_EQ(c.axis("throttle"), 0);
    EXPECT_TRUE(c.world.input().heldControls().empty());
}

TEST(Control, ButtonsAndSlidersReactOnlyWhenAPlayerCouldTouchThem) {
    Controls c;
    GameObject o = c.world.createObject("Ok", c.panel);
    auto& button = o.add<Button>();
    auto& slider = o.add<Slider>();
    EXPECT_TRUE(pressButton(c.world, o));
    EXPECT_TRUE(slide(c.world, o, 0.5f));
    EXPECT_EQ(slider.value(), 0.5f);
    button.interactable = false;
    EXPECT_FALSE(pressButton(c.world, o));
    c.panel.setActive(false);
    EXPECT_FALSE(slide(c.world, o, 1));
    EXPECT_FALSE(pressButton(c.world, c.accelerate));  // no button there
    // Five calls were made and three refused; a refused call leaves no entry.
    EXPECT_EQ(c.seen, (std::vector<std::string>{"press Ok", "slide Ok"}));
}

}  // namespace
