#pragma once
#include <functional>
#include <string>

#include "platform/World.h"

namespace client {

/// What the page around the game may ask of it (the browser build; the desktop has no page).
struct PageHooks {
    engine::World* world = nullptr;
    /// A JSON snapshot of what the screen shows, for the page's test hook.
    std::function<std::string()> state;
    /// The page hidden (true) or shown again.
    std::function<void(bool)> background;
    /// A device orientation reading: beta, gamma (degrees) and the screen's angle.
    std::function<void(float, float, int)> tilt;
    /// The world from now on moves only by the page's count of frames (for tests), and that
    /// count for the next iteration.
    std::function<void()> holdClock;
    std::function<void(int)> step;
};

/// Runs `iteration` once per display frame until it returns false. On the desktop this is
/// a plain loop; in the browser the page's animation frames drive it, and the call never
/// returns (the page lives on, and so do the caller's locals).
void runMainLoop(const PageHooks& page, const std::function<bool()>& iteration);

}  // namespace client
