#include "scenes/Hud.h"

#include "level/MutedSign.h"
#include "level/NextNote.h"
#include "platform/Activator.h"
#include "platform/TextMirror.h"
#include "ride/RideReplay.h"
#include "scenes/Kit.h"

namespace scenes {

using engine::GameObject;
using kit::At;
using kit::Place;
using kit::Rgb;

namespace {

constexpr Rgb kPanel{0.08f, 0.1f, 0.16f};

/// Panels open on the right, clear of the banner above and of the medium rectangle that
/// pause and the level's end bring to the bottom left (smaller on a small screen).
constexpr Place kPanelPlace = kit::besideAds({At::Right, 24, 25, 400, 290});

/// A button of a panel's column, `row` rows below its title.
Place row(int row) {
    return {At::Top, 0, 64 + 56 * float(row), 220, 48};
}

/// The left (`side` -1) or right (+1) half of a row of the column.
Place halfRow(int row, int side) {
    return {At::Top, 58 * float(side), 64 + 56 * float(row), 104, 48};
}

GameObject panel(engine::World& w, const char* name, GameObject parent, const char* title,
                 float titleSize = 28) {
    GameObject p = kit::modal(w, name, parent, kPanelPlace, kPanel);
    kit::label(w, std::string(name) + "Title", p, {At::Top, 0, 12, 360, 40}, title, titleSize);
    return p;
}

}  // namespace

Hud buildHud(engine::World& w, const HudOptions& o) {
    engine::Behaviour& lc = *o.controller;
    Hud hud;
    hud.canvas = kit::canvas(w);
    GameObject ui = hud.canvas;
    hud.playerUI = kit::panel(w, "PlayerUI", ui, kit::fill(), kPanel, !o.race, 0);
    hud.layer = o.race ? kit::panel(w, "Hud", ui, kit::fill(), kPanel, true, 0) : hud.playerUI;
    kit::ridingControls(w, hud.playerUI, o.lean);

    // The top left corner: pause (and in career the phone below it); the timer at the top,
    // left of the middle where the banner cannot reach.
    auto& pause =
        kit::button(w, "Pause", hud.layer, {At::TopLeft, 8, 8, 60, 48}, "II", lc, "timestop");
    if (o.race) {
        kit::label(w, "LapCaption", hud.layer, {At::TopLeft, 76, 8, 56, 44}, "LAP", 22);
        hud.laps = kit::label(w, "Laps", hud.layer, {At::TopLeft, 132, 8, 36, 44}, "0", 26);
        kit::label(w, "LapSeparator", hud.layer, {At::TopLeft, 168, 8, 16, 44}, "/", 26);
        hud.totalLaps =
            kit::label(w, "TotalLaps", hud.layer, {At::TopLeft, 184, 8, 36, 44}, "0", 26);
        hud.position =
            kit::label(w, "Position", hud.layer, {At::TopLeft, 76, 52, 72, 36}, "1st", 26);
        // The countdown keeps the colours the race gives it; a pale card behind it keeps a
        // dark digit readable over the sky.
        auto& countdown =
            kit::label(w, "Countdown", hud.layer, {At::Center, 0, -40, 220, 110}, "READY", 72);
        engine::Visual& card = *countdown.gameObject().get<engine::Visual>();
        card.color[0] = card.color[1] = card.color[2] = 0.95f;
        card.color[3] = 0.8f;
        // The countdown clip sounds once, from the "3" on.
        kit::audio(countdown.gameObject(), "countdown", false).loop = false;
        hud.countdown = countdown;
    } else {
        hud.timer = kit::label(w, "Timer", hud.playerUI, kit::besideAds({At::Top, -60, 8, 150, 44}),
                               "00: 00", 28);
    }
    if (o.career) {
        hud.phone = kit::button(w, "Phone", hud.playerUI, {At::TopLeft, 8, 64, 100, 56}, "PHONE",
                                lc, "mobilebutton")
                        .gameObject();
    }

    // The pick-up bar under the timer and the guidance, which the zone fills.
    hud.pickupBar = kit::panel(w, "PickupBar", ui, {At::Top, -60, 106, 260, 26}, kPanel, false);
    kit::label(w, "PickupCaption", hud.pickupBar, {At::Left, 6, 0, 80, 22}, "PICK-UP", 13);
    hud.progress = kit::slider(w, "Progress", hud.pickupBar, {At::Right, 4, 0, 166, 16}, 0, 200, 0);

    hud.pausePanel = panel(w, "PausePanel", ui, "PAUSED");
    auto& pauseShow = hud.pausePanel.add<engine::Activator>();
    kit::bind(pause, pauseShow, "Show");
    auto& resume = kit::button(w, "Resume", hud.pausePanel, row(0), "RESUME", lc, "timeresume");
    kit::bind(resume, pauseShow, "Hide");
    kit::button(w, "Restart", hud.pausePanel, row(1), "RESTART", lc, "restart");
    kit::button(w, "Home", hud.pausePanel, row(2), "HOME", lc, "Home");

    if (o.career) {
        hud.instructionPanel = kit::modal(w, "InstructionPanel", ui, kPanelPlace, kPanel);
        hud.instruction =
            kit::label(w, "Instruction", hud.instructionPanel, {At::Top, 0, 16, 370, 190}, "", 20);
        auto& close = hud.instructionPanel.add<engine::Activator>();
        auto& ok = kit::button(w, "Ok", hud.instructionPanel, {At::Bottom, 0, 16, 160, 48}, "OK",
                               lc, "timeresume");
        kit::bind(ok, close, "Hide");
    }

    hud.levelComplete = panel(w, "LevelComplete", ui, o.completeTitle);
    if (hud.timer.get()) {
        // The time left when the level ended: the stopped countdown, repeated.
        auto& time =
            kit::label(w, "CompleteTime", hud.levelComplete, {At::Top, 0, 52, 300, 26}, "", 18);
        auto& mirror = time.gameObject().add<engine::TextMirror>();
        mirror.source = hud.timer;
        mirror.prefix = "TIME LEFT  ";
    }
    if (o.selectedKey) {
        auto& note =
            kit::label(w, "NextNote", hud.levelComplete, {At::Top, 0, 84, 360, 24}, "", 16);
        auto& next = note.gameObject().add<NextNote>();
        next.selectedKey = o.selectedKey;
        next.label = note;
    }
    // The ride just made, again: a button of each end panel, beside the rules' own.
    auto& replay = kit::node(w, "RideReplay").add<RideReplay>();
    kit::button(w, "Next", hud.levelComplete, row(1), "NEXT", lc, "next");
    kit::button(w, "Restart", hud.levelComplete, halfRow(2, -1), "RESTART", lc, "restart");
    // Shown where the device can hand the ride on (the browser).
    replay.shareButton =
        kit::button(w, "Share", hud.levelComplete, halfRow(2, 1), "SHARE", replay, "Share")
            .gameObject();
    kit::button(w, "Home", hud.levelComplete, halfRow(3, -1), "HOME", lc, "Home");
    kit::button(w, "Replay", hud.levelComplete, halfRow(3, 1), "REPLAY", replay, "Replay");

    hud.levelFailed = panel(w, "LevelFailed", ui, o.failedTitle);
    kit::button(w, "Restart", hud.levelFailed, row(1), "RESTART", lc, "restart");
    kit::button(w, "Home", hud.levelFailed, row(2), "HOME", lc, "Home");
    kit::button(w, "Replay", hud.levelFailed, row(3), "REPLAY", replay, "Replay");

    if (o.career) {
        hud.loadingAds = kit::modal(w, "LoadingAds", ui, kit::fill(), kPanel, false, 0.6f);
        kit::label(w, "LoadingText", hud.loadingAds, kit::besideAds({At::Center, 0, 0, 260, 50}),
                   "Loading...", 28);
    }

    // A muted speaker below the top left corner's buttons while the volume is 0.
    auto& muted = kit::image(w, "Muted", ui, {At::TopLeft, 8, 128, 40, 40}, {1, 1, 1}, false);
    muted.gameObject().get<engine::Visual>()->icon = "muted";
    kit::node(w, "MutedSign").add<MutedSign>().sign = muted.gameObject();

    auto& fade = kit::image(w, "Fade", ui, kit::fill(), {0, 0, 0}, false);
    fade.gameObject().get<engine::Visual>()->role = engine::UiRole::Overlay;
    hud.fade = fade.gameObject();
    auto& flash = kit::image(w, "RescueFlash", ui, kit::fill(), {1, 1, 1}, false);
    flash.gameObject().get<engine::Visual>()->role = engine::UiRole::Overlay;
    flash.color[3] = 0.55f;
    hud.flash = flash.gameObject();
    kit::animator(hud.fade, {"Fade"});
    return hud;
}

void callCard(engine::World& w, GameObject cut, const char* message) {
    GameObject card =
        kit::panel(w, "CallCard", cut, {At::Bottom, 0, 16, 440, 96}, kPanel, true, 0.88f);
    auto& title = kit::label(w, "CallTitle", card, {At::Top, 0, 6, 400, 30}, "INCOMING CALL", 22);
    title.setColor(0.45f, 0.95f, 0.5f, 1);
    kit::label(w, "CallText", card, {At::Bottom, 0, 6, 420, 54}, message, 16);
}

}  // namespace scenes
