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
};

/// Runs `iteration` once per display frame until it returns false. On the desktop this is
/// a plain loop; in the browser the page's animation frames drive it, and the call never
/// returns (the page lives on, and so do the caller's locals).
void runMainLoop(const PageHooks& page, const std::function<bool()>& iteration);

}  // namespace client
