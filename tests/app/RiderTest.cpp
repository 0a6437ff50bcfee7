#include "app/Riders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide/CourseGuide.h"
#include "platform/Control.h"

namespace app {
namespace {

using namespace engine;

/// A race HUD as the rider reads it (the guide's arrow, distance and speedometer, set by
/// hand; no frame runs) with the riding controls, and hands that note what they do, by the
/// rider's look it happened at.
struct Hud : Hands {
    World world;
    GameObject arrow;
    TextLabel* distance = nullptr;
    TextLabel* speedometer = nullptr;
    TextLabel* prompt = nullptr;
    int look = 0;
    std::vector<std::string> done;

    Hud() {
        world.scenes().add("Level", 0, [](World&) {});
        world.launch({}, "Level");
        world.setFps(50);
        GameObject ui = world.createObject("PlayerUI");
        control(ui, "Accelerate", "throttle", 1);
        control(ui, "Brake", "brake", 1);
        control(ui, "Left", "steer", -1);
        control(ui, "Right", "steer", 1);
        GameObject hud = world.createObject("Guide");
        auto& guide = hud.add<CourseGuide>();
        arrow = guide.arrow = world.createObject("Arrow", hud);
        distance = &world.createObject("Distance", hud).add<TextLabel>();
        speedometer = &world.createObject("Speed", hud).add<TextLabel>();
        prompt = &world.createObject("Prompt", hud).add<TextLabel>();
        guide.distance = *distance;
        guide.speedometer = *speedometer;
        guide.prompt = *prompt;
        show(0, 100, 0);
    }
    void control(GameObject ui, const char* name, const char* axis, float value) {
        auto& c = world.createObject(name, ui).add<Control>();
        c.axis = axis;
        c.value = value;
    }
    /// What the HUD shows: the arrow's angle (degrees, positive to the right), the metres
    /// to the place ahead, the speed, and the metres to a turn the prompt announces (none
    /// when negative).
    void show(float bearing, int metres, int kmh, int turnIn = -1) {
        arrow.setLocalRotation(Quat::fromEuler({0, 0, -bearing}));
        distance->text = std::to_string(metres) + " m";
        speedometer->text = std::to_string(kmh) + " km/h";
        prompt->text = turnIn < 0 ? "" : "Right in " + std::to_string(turnIn) + " m";
    }
    void pointer(GameObject control, bool down) override {
        done.push_back(std::to_string(look) + (down ? " down " : " up ") + control.name());
    }
    bool press(GameObject) override { return false; }
    void ride(Rider& rider) {
        rider.act(world, *this);
        ++look;
    }
};

TEST(Rider, ActsOnWhatTheHudShowedItsLagAgo) {
    for (int lag : {0, 3, 15}) {
        SCOPED_TRACE(lag);
        Hud hud;
        Rider rider(Rider::Mode::Race, lag);
        // Standing on a straight: the throttle. Then fast, a few metres before a bend: the
        // brake instead.
        for (int i = 0; i < 20; ++i) hud.ride(rider);
        hud.show(0, 300, 72, 5);
        for (int i = 0; i < 20; ++i) hud.ride(rider);
        const std::string onTime = std::to_string(lag), late = std::to_string(20 + lag);
        EXPECT_EQ(hud.done,
                  (std::vector<std::string>{onTime + " down Accelerate", late + " up Accelerate",
                                            late + " down Brake"}));
    }
}

TEST(Rider, ALateRiderLetsGoOfTheSteeringAsTheArrowComesRoundNow) {
    // The arrow swings back a degree a look while the rider steers towards it: with a lag of
    // five looks, the rider reckons the swing on and lets go before the arrow shows under a
    // degree now (look 10), not five looks later; it lets go sooner the faster the arrow
    // swings in, since the bike's lean takes a moment to unwind.
    for (float swing : {0.25f, 1.0f}) {
        SCOPED_TRACE(swing);
        Hud hud;
        Rider rider(Rider::Mode::Race, 5);
        int letGo = -1;
        for (int i = 0; i < 60 && letGo < 0; ++i) {
            hud.show(10 - swing * float(i), 100, 0);
            hud.ride(rider);
            for (const std::string& d : hud.done)
                if (d.find("up Right") != std::string::npos) letGo = std::stoi(d);
        }
        ASSERT_EQ(hud.done.front(), "5 down Right");
        // Where the arrow would be now, at that look: still on the right of centre.
        float shownNow = 10 - swing * float(letGo);
        EXPECT_GT(shownNow, 1) << "let go at look " << letGo;
        EXPECT_LT(shownNow, 10);
        if (swing == 1.0f) {
            EXPECT_LE(letGo, 10);
        }
    }
}

}  // namespace
}  // namespace app
