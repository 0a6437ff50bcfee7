#pragma once
#include <SDL.h>

#include <vector>

#include "client/Client.h"
#include "client/Renderer.h"
#include "platform/Control.h"
#include "platform/World.h"

namespace client {

/// Turns the window's mouse, touches and keys into the engine's input calls: a finger (or
/// the mouse) holds the control it went down on, taps buttons and drags sliders; keys hold
/// the riding control of their axis, found by its Control part, never by name. A
/// full-screen test ad takes every touch and key until the player closes it.
class InputRouter {
public:
    InputRouter(engine::World& world, const AdOverlay& ads) : world_(world), ads_(ads) {}

    /// One window event, with the screen's hit rectangles as last drawn and the drawable
    /// size in pixels.
    void handle(const SDL_Event& e, SDL_Window* window, const std::vector<UiHit>& hits, int w,
                int h);
    /// Before each frame: the keys held down hold their controls (a control that was hidden
    /// when the key went down is taken as soon as it shows).
    void beforeFrame(const Uint8* keys);
    /// Lets go of everything held (the window lost focus or an ad took the screen).
    void releaseAll();

private:
    struct Finger {
        engine::Holder holder;
        engine::GameObject object;  // what it went down on
        engine::Slider* slider = nullptr;
        UiHit hit{};
    };
    void down(engine::Holder holder, float x, float y, const std::vector<UiHit>& hits);
    void move(engine::Holder holder, float x, float y);
    void up(engine::Holder holder, float x, float y);
    engine::GameObject controlFor(const char* axis, float sign) const;

    engine::World& world_;
    const AdOverlay& ads_;
    std::vector<Finger> fingers_;
    std::vector<std::pair<engine::Holder, engine::GameObject>> keysHeld_;
    bool adWasUp_ = false;
};

}  // namespace client
