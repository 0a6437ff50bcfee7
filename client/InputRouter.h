#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "client/Client.h"
#include "client/Renderer.h"
#include "client/Tilt.h"
#include "platform/Control.h"
#include "platform/World.h"

namespace client {

/// The window as input sees it: mouse positions come in the window's points, touches in
/// fractions of it, and both go to the drawable's pixels (origin bottom left).
struct InputView {
    int width = 0, height = 0;              ///< drawable size in pixels
    int pointsWidth = 0, pointsHeight = 0;  ///< window size in points
};

/// Turns the window's mouse, touches and keys into the engine's input calls: a finger (or
/// the mouse) holds the control it went down on, taps buttons and drags sliders; keys hold
/// the riding control of their axis, found by its Control part, never by name.
///
/// A pointer belongs to what it first landed on. One that landed on a button, a slider or a
/// control keeps to it, and one that landed on an open panel belongs to that panel (a tap
/// that closes a panel never presses what lay under it); one that landed on nothing at all
/// (where a hidden control lies, say) takes the riding control that shows under it, so a thumb
/// resting on the throttle through a countdown rides off when the controls appear. A full-screen
/// test ad takes every new press (a tap closes it, and that finger never presses anything the ad
/// covered), while what was already held goes on driving: moves and releases still reach their
/// controls. Whatever is held when its scene is left is dropped with it: the new scene's controls
/// stay free until pressed afresh. While the game has tilt steering on, the phone's tilt
/// holds the steering control of its side as a key does (see TiltSteer).
class InputRouter {
public:
    InputRouter(engine::World& world, const AdOverlay& ads) : world_(world), ads_(ads) {}

    /// What a press (a finger or the left mouse button going down) took.
    enum class Took {
        Nothing,  ///< no press, or a press on nothing that reacts (it may take a control later)
        Ad,       ///< it closed the ad that showed
        Panel,    ///< an open panel, off its buttons
        Button,
        Slider,
        Control,  ///< a riding control
        Other,    ///< anything else that reacts (a drag area)
    };
    /// One window event, with the screen's hit rectangles as last drawn; what it pressed.
    Took handle(const SDL_Event& e, const InputView& view, const std::vector<UiHit>& hits);
    /// Before each frame, with the keyboard's state and the hit rectangles as last drawn:
    /// keys hold their controls, and fingers waiting on a hidden control take it once it
    /// shows.
    void beforeFrame(const Uint8* keys, const std::vector<UiHit>& hits);
    /// Lets go of everything held (the window lost focus).
    void releaseAll();
    /// The phone's latest tilt as steeringTilt reads it, in degrees, right positive; taken at
    /// the next frame.
    void tilt(float degrees) { tilt_ = degrees; }

private:
    /// What a pointer or a key belongs to.
    enum class Claim {
        Waiting,  ///< nothing that reacts yet: takes the control that shows under it
        Taken,    ///< the button, slider or control it holds
        Ad,       ///< it closed an ad (or went down under one): it presses nothing
        Panel,    ///< it landed on an open panel, off its buttons: it presses nothing, not
                  ///< even what shows under it once the panel has gone
        Left,     ///< its scene has gone: it holds nothing until it is let go
    };
    struct Finger {
        engine::Holder holder = 0;
        Claim claim = Claim::Waiting;
        engine::GameObject object;  // what it holds (or the panel that swallowed it)
        UiHit hit{};                // where that was drawn when it went down
        float x = 0, y = 0;         // where it is now
        uint64_t scene = 0;         // the scene load it went down in
    };
    struct Key {
        engine::Holder holder = 0;
        Claim claim = Claim::Waiting;
        engine::GameObject object;
        uint64_t scene = 0;
    };
    Took down(engine::Holder holder, float x, float y, const std::vector<UiHit>& hits);
    void move(engine::Holder holder, float x, float y);
    void up(engine::Holder holder, float x, float y);
    Finger* finger(engine::Holder holder);
    /// Drops the hold of every finger and key whose scene has been left.
    void dropLeftScene();
    void adopt(Finger& f, const std::vector<UiHit>& hits);
    void holdKey(Key& key, engine::Axis axis, float sign);
    /// A key (or the tilt) of `holder` pressed or not this frame, holding `axis` that way.
    void holdWhile(engine::Holder holder, bool pressed, engine::Axis axis, float sign);
    engine::GameObject controlFor(engine::Axis axis, float sign) const;
    bool adShowing() const { return ads_.showing && !ads_.showing().empty(); }

    engine::World& world_;
    const AdOverlay& ads_;
    std::vector<Finger> fingers_;
    std::vector<Key> keys_;
    float tilt_ = 0;
    TiltSteer tiltSteer_;
};

}  // namespace client
