#pragma once
#include <string>
#include <vector>

#include "client/Client.h"
#include "client/Renderer.h"

namespace client {

/// What the screen shows this frame as one JSON object: the scene, the frame, the scaled time and
/// time scale, the test ad on screen, the player's body (the active object tagged "Player" with a
/// rigid body) and every rectangle drawn by object name (with a button's first operation and a
/// label's text), in pixels from the top left.
std::string describeScreen(engine::World& world, const std::vector<UiHit>& hits,
                           const AdOverlay& ads, int width, int height);

}  // namespace client
