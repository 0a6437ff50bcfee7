#pragma once
#include "platform/Control.h"
#include "platform/World.h"

namespace engine {

/// What a player can do to the screen, in one place for every input path (the scenario
/// runner, the clients, the built-in rider), so that a recorder watching the world's input
/// observer sees them all alike.

/// The holder a script's `pointer` commands hold controls with.
inline constexpr Holder kScriptPointer = -1;

/// A pointer goes down on (up from) an object: holds (lets go of) its riding control and
/// tells its behaviours. Only behaviours on an object active in the hierarchy hear of it. A
/// control is held and let go whether it shows or not: one held while hidden gives no input
/// (see Input::axis) and drives from the frame it shows, so a thumb resting on the throttle
/// through a countdown rides off at GO. Any other object that is not active in the hierarchy
/// takes no pointer.
void pointerDown(World& world, GameObject object, Holder holder = kScriptPointer);
void pointerUp(World& world, GameObject object, Holder holder = kScriptPointer);
/// The player taps a button: its bindings run when its object is active in the hierarchy
/// and it is interactable; false (and nothing seen by the observer) otherwise.
bool pressButton(World& world, GameObject object);
/// The player moves a slider to `value`, under the same conditions as a tap.
bool slide(World& world, GameObject object, float value);

}  // namespace engine
