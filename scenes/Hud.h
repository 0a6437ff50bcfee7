#pragma once
#include "platform/World.h"

namespace scenes {

/// What differs between the three level screens.
struct HudOptions {
    /// The level controller whose next, restart, Home, timestop and timeresume the panels'
    /// buttons call.
    engine::Behaviour* controller = nullptr;
    /// Stunt: the lean controls beside throttle and brake.
    bool lean = false;
    /// Race: the riding controls wait for the start (hidden), the pause button and the lap
    /// count sit on an always-shown layer, with the start countdown; no timer.
    bool race = false;
    /// Career: the phone button, the instruction card and the ad-loading card.
    bool career = false;
    /// The store key of the mode's selected level, for the complete panel's note on NEXT.
    const char* selectedKey = nullptr;
    const char* completeTitle = "LEVEL COMPLETE";
    const char* failedTitle = "LEVEL FAILED";
};

/// The level screen as built: the objects the controllers are wired to.
struct Hud {
    engine::GameObject canvas;
    engine::GameObject playerUI;  // the riding controls' parent
    /// Always shown (race: also while the riding controls wait); guidance hangs here.
    engine::GameObject layer;
    engine::Ref<engine::TextLabel> timer;
    engine::GameObject phone;
    engine::GameObject instructionPanel;
    engine::Ref<engine::TextLabel> instruction;
    engine::GameObject levelComplete, levelFailed, pausePanel;
    engine::GameObject pickupBar;  // the progress bar's frame
    engine::Ref<engine::Slider> progress;
    engine::GameObject loadingAds;
    engine::GameObject fade;
    /// A pale flash over the screen, shown for a moment when the bike is set back.
    engine::GameObject flash;
    engine::Ref<engine::TextLabel> laps, totalLaps, countdown;
    /// Race: the player's place ("1st"), for a read-out to fill.
    engine::Ref<engine::TextLabel> position;
};

/// Builds one level screen: the riding controls with their icons, the timer, the pause
/// button and its panel, the complete and failed panels (the complete panel repeats the
/// time), the pick-up bar, the fade, and what the options add. Every panel is modal and
/// every control keeps clear of the ad placements at any screen size.
Hud buildHud(engine::World& w, const HudOptions& options);

/// The phone call's card, shown on screen while the cut-scene object `cut` is active (the
/// controls are hidden then): who is calling and what they ask.
void callCard(engine::World& w, engine::GameObject cut, const char* message);

}  // namespace scenes
