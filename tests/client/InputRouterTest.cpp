// The window client's input routing, driven by SDL events made by hand (no display needed):
// what a finger, the mouse or a key holds through hidden controls, ads and scene loads.
#ifdef PILLION_HAS_WINDOW
#include "client/InputRouter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/PlayerInput.h"

namespace {

using namespace engine;
using client::InputRouter;
using client::UiHit;

enum class By { Finger, Mouse, Key };
const char* nameOf(By by) {
    return by == By::Finger ? "finger" : by == By::Mouse ? "mouse" : "key";
}

/// One level's screen: riding controls under PlayerUI, a modal panel with an OK button
/// right over the throttle, drawn as the UI renderer would (hidden things are not drawn, an
/// open panel takes every touch), and a test ad that can be put up.
struct Screen {
    static constexpr float kW = 1000, kH = 500;
    // Where things are drawn (pixels, origin bottom left, 100 square): their centres.
    static constexpr float kThrottleX = 900, kBrakeX = 100, kY = 100;

    World world;
    std::string ad;
    int closes = 0;
    client::AdOverlay ads;
    InputRouter router{world, ads};
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    std::vector<std::string> seen;  // what a recording would keep
    GameObject ui, accelerate, brake, left, right, panel, ok;

    Screen() {
        ads.showing = [this] { return ad; };
        ads.close = [this] {
            ad.clear();
            ++closes;
        };
        world.scenes().add("Level", 0, [this](World& w) {
            GameObject canvas = w.createObject("Canvas");
            ui = w.createObject("PlayerUI", canvas);
            accelerate = control(w, "Accelerate", "throttle");
            brake = control(w, "Brake", "brake");
            // The steering pair, under the other thumb (not drawn here: keys and the tilt
            // find them by their parts).
            left = control(w, "Left", "steer");
            left.get<Control>()->value = -1;
            right = control(w, "Right", "steer");
            panel = w.createObject("Panel", canvas, false);
            panel.add<Visual>();
            ok = w.createObject("Ok", panel);
            ok.add<Button>();
        });
        world.launch({}, "Level");
        world.input().setObserver([this](const InputEvent& e) {
            if (e.kind == InputEvent::Kind::PointerDown) seen.push_back("down " + e.target.name());
            if (e.kind == InputEvent::Kind::PointerUp) seen.push_back("up " + e.target.name());
            if (e.kind == InputEvent::Kind::Press) seen.push_back("press " + e.target.name());
        });
    }
    GameObject control(World& w, const char* name, const char* axis) {
        GameObject o = w.createObject(name, ui);
        o.add<Control>().axis = axis;
        return o;
    }

    std::vector<UiHit> drawn() const {
        std::vector<UiHit> hits;
        auto put = [&](GameObject o, float cx) {
            if (o.activeInHierarchy()) hits.push_back({o, cx - 50, kY - 50, 100, 100});
        };
        if (panel.activeInHierarchy()) {
            hits.push_back({panel, 0, 0, kW, kH});
            put(ok, kThrottleX);
            return hits;
        }
        put(brake, kBrakeX);
        put(accelerate, kThrottleX);
        return hits;
    }
    /// A window of half as many points as pixels, as on a high-density display.
    client::InputView view() const { return {int(kW), int(kH), int(kW / 2), int(kH / 2)}; }

    void touch(Uint32 type, SDL_FingerID finger, float x, float y = kY) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x / kW;
        e.tfinger.y = 1 - y / kH;
        router.handle(e, view(), drawn());
    }
    void mouse(Uint32 type, float x, float y = kY) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(x / 2);
        e.button.y = int((kH - y) / 2);
        router.handle(e, view(), drawn());
    }
    /// A pointer goes down where the throttle is drawn; a key is the throttle's key.
    void press(By by, float x = kThrottleX) {
        if (by == By::Finger) touch(SDL_FINGERDOWN, 7, x);
        if (by == By::Mouse) mouse(SDL_MOUSEBUTTONDOWN, x);
        if (by == By::Key) keys[SDL_SCANCODE_UP] = 1;
    }
    void lift(By by, float x = kThrottleX) {
        if (by == By::Finger) touch(SDL_FINGERUP, 7, x);
        if (by == By::Mouse) mouse(SDL_MOUSEBUTTONUP, x);
        if (by == By::Key) keys[SDL_SCANCODE_UP] = 0;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            router.beforeFrame(keys.data(), drawn());
            world.runFrame();
        }
    }
    float axis(const char* name) const { return const_cast<World&>(world).input().axis(name); }
};

constexpr By kEveryPointer[] = {By::Finger, By::Mouse, By::Key};

TEST(InputRouter, APointerDownOnAShownControlHoldsItUntilItLifts) {
    for (By by : kEveryPointer) {
        SCOPED_TRACE(nameOf(by));
        Screen s;
        s.press(by);
        s.frames();
        EXPECT_EQ(s.axis("throttle"), 1);
        s.lift(by);
        s.frames();
        EXPECT_EQ(s.axis("throttle"), 0);
        EXPECT_EQ(s.seen, (std::vector<std::string>{"down Accelerate", "up Accelerate"}));
    }
}

TEST(InputRouter, APointerDownWhileTheControlsAreHiddenTakesTheControlThatShowsUnderIt) {
    for (By by : kEveryPointer) {
        SCOPED_TRACE(nameOf(by));
        Screen s;
        s.ui.setActive(false);
        s.frames();
        s.press(by);
        s.frames(30);
        EXPECT_EQ(s.axis("throttle"), 0);  // no false start
        EXPECT_TRUE(s.seen.empty());
        s.ui.setActive(true);
        s.frames();
        EXPECT_EQ(s.axis("throttle"), 1);
        EXPECT_EQ(s.axis("brake"), 0);
        // Hidden again and shown again, it is still the same hold.
        s.ui.setActive(false);
        s.frames();
        EXPECT_EQ(s.axis("throttle"), 0);
        s.ui.setActive(true);
        s.frames();
        EXPECT_EQ(s.axis("throttle"), 1);
        s.lift(by);
        s.frames();
        EXPECT_EQ(s.axis("throttle"), 0);
        EXPECT_EQ(s.seen, (std::vector<std::string>{"down Accelerate", "up Accelerate"}));
    }
}

TEST(InputRouter, UnderAnAdWhatIsHeldKeepsDrivingAndANewPressOnlyClosesTheAd) {
    Screen s;
    s.touch(SDL_FINGERDOWN, 1, Screen::kThrottleX);
    s.ad = "interstitial";
    s.frames(5);
    EXPECT_EQ(s.axis("throttle"), 1);

    // A second finger on the brake closes the ad and presses nothing, then or later.
    s.touch(SDL_FINGERDOWN, 2, Screen::kBrakeX);
    EXPECT_EQ(s.closes, 1);
    s.frames(5);
    EXPECT_EQ(s.axis("brake"), 0);
    // A fresh key press under an ad belongs to it until it is let go.
    s.ad = "rewarded";
    s.keys[SDL_SCANCODE_DOWN] = 1;
    s.frames();
    s.ad.clear();
    s.frames(5);
    EXPECT_EQ(s.axis("brake"), 0);
    s.keys[SDL_SCANCODE_DOWN] = 0;
    s.frames();
    s.keys[SDL_SCANCODE_DOWN] = 1;
    s.frames();
    EXPECT_EQ(s.axis("brake"), 1);

    // Under another ad the held finger's release still reaches its control, and so does a
    // key's; the ad's own finger lifting changes nothing.
    s.ad = "interstitial";
    s.touch(SDL_FINGERUP, 1, Screen::kThrottleX);
    s.keys[SDL_SCANCODE_DOWN] = 0;
    s.touch(SDL_FINGERUP, 2, Screen::kBrakeX);
    s.frames();
    EXPECT_EQ(s.axis("throttle"), 0);
    EXPECT_EQ(s.axis("brake"), 0);
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"down Accelerate", "down Brake", "up Accelerate",
                                                "up Brake"}));
}

TEST(InputRouter, APointerHeldWhenItsSceneIsLeftIsDroppedWithIt) {
    for (By by : kEveryPointer) {
        for (bool hiddenWhenPressed : {false, true}) {
            SCOPED_TRACE(std::string(nameOf(by)) + (hiddenWhenPressed ? ", pressed hidden" : ""));
            Screen s;
            s.ui.setActive(!hiddenWhenPressed);
            s.press(by);
            s.frames();
            s.world.loadScene("Level");  // a restart: the same screen, made anew
            s.frames();
            ASSERT_EQ(s.world.sceneLoads(), 2u);
            s.frames(10);
            EXPECT_EQ(s.axis("throttle"), 0);
            EXPECT_FALSE(s.accelerate.get<Control>()->held());
            s.lift(by);
            s.frames();
            s.press(by);
            s.frames();
            EXPECT_EQ(s.axis("throttle"), 1);
        }
    }
}

TEST(InputRouter, AFingerBelongsToWhatItFirstLandedOn) {
    struct Case {
        const char* name;
        float x;     // where the finger stays while the panel closes
        bool takes;  // takes the control under it once the panel has gone
        const char* axis;
    };
    const Case cases[] = {
        {"on the panel's button, over the throttle", Screen::kThrottleX, false, "throttle"},
        {"on the panel itself, over the brake", Screen::kBrakeX, false, "brake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.panel.setActive(true);
        s.touch(SDL_FINGERDOWN, 3, c.x);
        s.frames();
        s.panel.setActive(false);
        s.frames(5);
        EXPECT_EQ(s.axis(c.axis), c.takes ? 1 : 0);
        s.touch(SDL_FINGERUP, 3, c.x);
        s.frames();
        EXPECT_EQ(s.axis(c.axis), 0);
    }
    // A finger that closed an ad is the ad's, whatever shows under it afterwards.
    Screen s;
    s.ui.setActive(false);
    s.ad = "appopen";
    s.touch(SDL_FINGERDOWN, 4, Screen::kThrottleX);
    s.ui.setActive(true);
    s.frames(5);
    EXPECT_EQ(s.axis("throttle"), 0);
    EXPECT_TRUE(s.seen.empty());
}

TEST(InputRouter, TheTiltHoldsTheSteeringOfItsSideWhileTheGameHasTiltSteeringOn) {
    Screen s;
    s.router.tilt(25);
    s.frames();
    EXPECT_EQ(s.axis("steer"), 0);  // off until the game turns it on
    s.world.setTiltSteering(true);
    struct Step {
        float degrees;
        float steer;
    };
    // A side is taken at 12 degrees and kept down to 6; the other way alike, and a quick turn
    // from one side to the other changes hands at once.
    const Step steps[] = {{5, 0},   {11, 0},   {12, 1},     {30, 1}, {7, 1}, {5, 0},
                          {-11, 0}, {-20, -1}, {-6.5f, -1}, {25, 1}, {0, 0}};
    for (const Step& step : steps) {
        s.router.tilt(step.degrees);
        s.frames();
        EXPECT_EQ(s.axis("steer"), step.steer) << step.degrees;
    }
    // The very presses and releases of the steering controls a thumb makes (and a recording
    // keeps).
    EXPECT_EQ(s.seen, (std::vector<std::string>{"down Right", "up Right", "down Left", "up Left",
                                                "down Right", "up Right"}));
    // Turned off in the settings while tilted: the hold goes with it.
    s.router.tilt(30);
    s.frames();
    EXPECT_EQ(s.axis("steer"), 1);
    s.world.setTiltSteering(false);
    s.frames();
    EXPECT_EQ(s.axis("steer"), 0);
    // A thumb on the steering and the tilt together steer no harder than either.
    s.world.setTiltSteering(true);
    s.keys[SDL_SCANCODE_RIGHT] = 1;
    s.frames();
    EXPECT_EQ(s.axis("steer"), 1);
    s.router.tilt(0);
    s.frames();
    EXPECT_EQ(s.axis("steer"), 1);
}

TEST(InputRouter, ATiltWaitsForTheSteeringToShowAndOneThatBeganUnderAnAdStaysTheAds) {
    Screen s;
    s.world.setTiltSteering(true);
    s.ui.setActive(false);
    s.router.tilt(-20);
    s.frames(10);
    EXPECT_EQ(s.axis("steer"), 0);
    s.ui.setActive(true);
    s.frames();
    EXPECT_EQ(s.axis("steer"), -1);
    s.router.tilt(0);
    s.frames();

    s.ad = "interstitial";
    s.router.tilt(20);
    s.frames(3);
    EXPECT_EQ(s.axis("steer"), 0);
    s.ad.clear();
    s.frames(3);
    EXPECT_EQ(s.axis("steer"), 0);  // still the tilt the ad took, until it comes back level
    s.router.tilt(0);
    s.frames();
    s.router.tilt(20);
    s.frames();
    EXPECT_EQ(s.axis("steer"), 1);
    EXPECT_EQ(s.closes, 0);  // a tilt never closes an ad
}

/// Flows of synthetic window events, each step's event with what its press took and the
/// axes after it: two thumbs on two controls, the focus lost while both are held, an ad put
/// up while a thumb holds the throttle, and the panel's button and the panel itself.
TEST(InputRouter, EachPressSaysWhatItTookAndTheAxesFollowTheFingers) {
    using Took = InputRouter::Took;
    constexpr Uint32 kFocusLost = SDL_WINDOWEVENT;  // the window's focus is lost
    struct Step {
        Uint32 type;
        SDL_FingerID finger;
        float x;
        Took took;
        float throttle, brake;
        const char* ad = nullptr;  // put up before the event
        bool panel = false;        // the panel opens before the event
    };
    struct Flow {
        const char* name;
        std::vector<Step> steps;
        int closes;
    };
    const float T = Screen::kThrottleX, B = Screen::kBrakeX, Off = 500;
    const Flow flows[] = {
        {"two thumbs on two controls",
         {{SDL_FINGERDOWN, 1, T, Took::Control, 1, 0},
          {SDL_FINGERDOWN, 2, B, Took::Control, 1, 1},
          {SDL_FINGERMOTION, 1, T + 20, Took::Nothing, 1, 1},
          {SDL_FINGERUP, 1, T, Took::Nothing, 0, 1},
          {SDL_FINGERUP, 2, B, Took::Nothing, 0, 0}},
         0},
        {"the focus lost while both are held",
         {{SDL_FINGERDOWN, 1, T, Took::Control, 1, 0},
          {SDL_FINGERDOWN, 2, B, Took::Control, 1, 1},
          {kFocusLost, 0, 0, Took::Nothing, 0, 0},
          {SDL_FINGERMOTION, 1, T, Took::Nothing, 0, 0},
          {SDL_FINGERUP, 1, T, Took::Nothing, 0, 0},
          {SDL_FINGERDOWN, 3, B, Took::Control, 0, 1},
          {SDL_FINGERUP, 2, B, Took::Nothing, 0, 1},  // a thumb let go while away: nothing
          {SDL_FINGERUP, 3, B, Took::Nothing, 0, 0}},
         0},
        {"an ad put up while the throttle is held",
         {{SDL_FINGERDOWN, 1, T, Took::Control, 1, 0},
          {SDL_FINGERDOWN, 2, B, Took::Ad, 1, 0, "interstitial"},
          {SDL_FINGERUP, 2, B, Took::Nothing, 1, 0},
          {SDL_FINGERDOWN, 3, B, Took::Control, 1, 1},
          {SDL_FINGERUP, 1, T, Took::Nothing, 0, 1},
          {SDL_FINGERUP, 3, B, Took::Nothing, 0, 0}},
         1},
        {"the panel's button, then the panel off its button",
         {{SDL_FINGERDOWN, 1, T, Took::Button, 0, 0, nullptr, true},
          {SDL_FINGERUP, 1, T, Took::Nothing, 0, 0},
          {SDL_FINGERDOWN, 2, Off, Took::Panel, 0, 0},
          {SDL_FINGERUP, 2, Off, Took::Nothing, 0, 0}},
         0},
        {"nothing under the press",
         {{SDL_FINGERDOWN, 1, Off, Took::Nothing, 0, 0},
          {SDL_FINGERUP, 1, Off, Took::Nothing, 0, 0}},
         0},
    };
    for (const Flow& flow : flows) {
        Screen s;
        s.frames();
        for (size_t i = 0; i < flow.steps.size(); ++i) {
            const Step& step = flow.steps[i];
            SCOPED_TRACE(std::string(flow.name) + ", step " + std::to_string(i + 1));
            if (step.ad) s.ad = step.ad;
            if (step.panel) s.panel.setActive(true);
            SDL_Event e{};
            e.type = step.type;
            if (step.type == kFocusLost) {
                e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            } else {
                e.tfinger.fingerId = step.finger;
                e.tfinger.x = step.x / Screen::kW;
                e.tfinger.y = 1 - Screen::kY / Screen::kH;
            }
            EXPECT_EQ(s.router.handle(e, s.view(), s.drawn()), step.took);
            s.frames();
            EXPECT_EQ(s.axis("throttle"), step.throttle);
            EXPECT_EQ(s.axis("brake"), step.brake);
        }
        EXPECT_EQ(s.closes, flow.closes) << flow.name;
    }
}

}  // namespace
#endif
