#pragma once
#include <string>
#include <vector>

#include "client/Client.h"
#include "client/Renderer.h"
#include "ui/Layout.h"

namespace client {

/// What the screen shows this frame as one JSON object: the scene, the frame, the scaled time and
/// time scale, the test ad on screen, the player's body (the active object tagged "Player" with a
/// rigid body: its position and heading in degrees), whether tilt steering and vibration are
/// on, every rectangle that takes touches by object name (`ui`: with a button's first
/// operation and a label's text) and everything the UI drew, bottom first (`drawn`: each
/// element's kind, its text as drawn, its icon and, for a turned pointer, its angle on screen
/// in degrees clockwise from straight up), in pixels from the top left; `draws` counts the
/// frames drawn so far.
std::string describeScreen(engine::World& world, const std::vector<UiHit>& hits,
                           const ui::Layout& layout, const AdOverlay& ads, int width, int height,
                           int draws);

}  // namespace client
