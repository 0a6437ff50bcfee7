// The menu screens: the splash screen, the main menu, the mode and difficulty choice and
// the three level selection screens. The bike selection is in FrontEndBikes.cpp.
#include <string>

#include "frontend/DeviceSettings.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/ModeSelection.h"
#include "frontend/Rotation.h"
#include "frontend/Splash.h"
#include "platform/Activator.h"
#include "scenes/BikeTable.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"

namespace scenes {

using engine::GameObject;
using kit::At;
using kit::Place;
using kit::Rgb;

namespace {

constexpr Rgb kBackdrop{0.06f, 0.08f, 0.14f};
constexpr Rgb kPanel{0.08f, 0.1f, 0.16f};
constexpr Rgb kLock{0.25f, 0.25f, 0.28f};
constexpr Rgb kReward{0.95f, 0.7f, 0.1f};

/// The full-screen loading panel every menu shows before it moves on; it starts hidden.
GameObject loadingPanel(engine::World& w, GameObject canvas) {
    GameObject panel = kit::modal(w, "Loading", canvas, kit::fill(), kPanel, false, 0.92f);
    // Clear of the medium rectangle that comes up with it.
    kit::label(w, "LoadingText", panel, kit::besideAds({At::Center, 0, 0, 260, 50}), "Loading...",
               30);
    return panel;
}

void tint(GameObject control, Rgb colour) {
    if (engine::Visual* v = control.get<engine::Visual>().get()) {
        v->color[0] = colour.r;
        v->color[1] = colour.g;
        v->color[2] = colour.b;
    }
}

/// The screen's title, beside the back (or settings) button and clear of the banner.
void title(engine::World& w, GameObject canvas, std::string text) {
    kit::label(w, "Title", canvas, kit::besideAds({At::TopLeft, 124, 8, 300, 44}), std::move(text),
               30);
}

/// Every menu's way back, in the top left corner.
void back(engine::World& w, GameObject canvas, engine::Behaviour& screen, std::string op) {
    kit::button(w, "Back", canvas, {At::TopLeft, 8, 8, 104, 44}, "BACK", screen, std::move(op));
}

/// A small showroom for the menus' 3D backdrop: a floor and a bike on a turntable.
void showroom(engine::World& w) {
    GameObject room = kit::node(w, "Showroom");
    kit::box(w, "Floor", room, {0, -0.05f, 0}, {30, 0.1f, 30}, {0.18f, 0.18f, 0.2f});
    kit::cylinder(w, "Turntable", room, {0, 0.05f, 0}, {3.2f, 0.1f, 3.2f}, {0.35f, 0.35f, 0.4f});
    GameObject bike = kit::node(w, "DisplayBike", room, {0, 0.1f, 0});
    const bikes::BikeDef& shown = bikes::kBikes[0];
    kit::looks(kit::box(w, "Model", bike, {0, 0.5f, 0}, {0.5f, 1.0f, 2.0f}, shown.colour),
               shown.model);
}

}  // namespace

// ---------------------------------------------------------------- splash

void buildSplash(engine::World& w) {
    kit::node(w, "Splash").add<Splash>();
    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, kit::fill(), kBackdrop, true, 1);
    kit::label(w, "Logo", ui, {At::Center, 0, -30, 420, 90}, "PILLION", 72);
    kit::label(w, "Tagline", ui, {At::Center, 0, 40, 360, 36}, "ride, carry, race", 24);
}

// ---------------------------------------------------------------- main menu

void buildMainMenu(engine::World& w) {
    GameObject host = kit::node(w, "MainMenu");
    auto& menu = host.add<mainmenu>();

    showroom(w);
    // The menu camera orbits under the player's drags.
    GameObject camera = kit::node(w, "MainCamera", {}, {0, 2.2f, -7});
    camera.setEulerAngles({10, 0, 0});
    auto& lens = camera.add<engine::Camera>();
    auto& orbit = camera.add<Rotator>();
    orbit.cam = lens;

    GameObject ui = kit::canvas(w);
    title(w, ui, "PILLION");
    // The controls stand on the right, clear of the bike preview in the middle, of the banner
    // above them and of the medium rectangle at the bottom left.
    kit::button(w, "Play", ui, {At::Right, 16, -40, 200, 60}, "PLAY", menu, "Play");

    // The volume slider: its value change runs ChangeVolume, so music on and off (which
    // only move the slider) reach the volume and the stored value too.
    kit::label(w, "VolumeLabel", ui, {At::Right, 16, 14, 200, 24}, "MUSIC VOLUME", 16);
    auto& volume = kit::slider(w, "Volume", ui, {At::Right, 16, 44, 200, 26}, 0, 1, 1);
    auto& sound = volume.gameObject().add<Soundsetting>();
    sound.volumeSilder = volume;
    kit::bind(volume, sound, "ChangeVolume");
    menu.Slider = volume;

    auto& open =
        kit::button(w, "Settings", ui, {At::TopLeft, 8, 8, 104, 44}, "SETTINGS", menu, "setting");
    kit::button(w, "RateUs", ui, {At::BottomRight, 288, 12, 128, 44}, "RATE US", menu, "RateUs");
    kit::button(w, "MoreGames", ui, {At::BottomRight, 152, 12, 128, 44}, "MORE GAMES", menu,
                "MoreGames");
    kit::button(w, "Exit", ui, {At::BottomRight, 16, 12, 128, 44}, "EXIT", menu, "Exit");

    // The settings panel opens on the right, where the medium rectangle it brings leaves
    // room, and covers the menu's own buttons while it is open.
    GameObject settings =
        kit::modal(w, "SettingsPanel", ui, kit::besideAds({At::Right, 16, 25, 400, 290}), kPanel);
    auto& settingsPanel = settings.add<engine::Activator>();
    kit::bind(open, settingsPanel, "Show");
    kit::label(w, "SettingsTitle", settings, {At::Top, 0, 12, 300, 40}, "SETTINGS", 28);
    kit::button(w, "MusicOn", settings, {At::Top, -90, 60, 164, 44}, "MUSIC ON", menu, "MusicOn");
    kit::button(w, "MusicOff", settings, {At::Top, 90, 60, 164, 44}, "MUSIC OFF", menu, "MusicOFF");
    // The phone's habits, each a toggle whose caption says how it stands (set as the menu
    // starts, before the panel is ever shown).
    auto& device = host.add<DeviceSettings>();
    auto& tilt = kit::button(w, "Tilt", settings, {At::Top, -90, 112, 164, 44},
                             "TILT STEERING: OFF", device, "ToggleTilt");
    auto& vibration = kit::button(w, "Vibration", settings, {At::Top, 90, 112, 164, 44},
                                  "VIBRATION: ON", device, "ToggleVibration");
    device.tiltText = tilt.gameObject().find("TiltText").get<engine::TextLabel>();
    device.vibrationText = vibration.gameObject().find("VibrationText").get<engine::TextLabel>();
    auto& ghosts = kit::button(w, "Ghosts", settings, {At::Top, -90, 164, 164, 44}, "GHOST: ON",
                               device, "ToggleGhosts");
    device.ghostsText = ghosts.gameObject().find("GhostsText").get<engine::TextLabel>();
    kit::button(w, "Privacy", settings, {At::Top, 90, 164, 164, 44}, "PRIVACY POLICY", menu,
                "Privacy");
    auto& close = kit::button(w, "Close", settings, {At::Bottom, 0, 16, 160, 48}, "CLOSE", menu,
                              "settingoff");
    kit::bind(close, settingsPanel, "Hide");

    menu.loading = loadingPanel(w, ui);
}

// ---------------------------------------------------------------- mode and difficulty

void buildModeSelection(engine::World& w) {
    GameObject host = kit::node(w, "ModeSelection");
    auto& modes = host.add<modeSelection>();

    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, kit::fill(), kBackdrop, true, 1);
    title(w, ui, "SELECT MODE");
    // The three mode cards slide in with the screen's opening animation; they stand right
    // of the medium rectangle this screen shows at the bottom left.
    GameObject cards = kit::panel(w, "ModeCards", ui, kit::besideAds({At::Right, 0, 25, 448, 170}),
                                  kPanel, true, 0);
    modes.anim = kit::animator(cards, {});
    kit::button(w, "Stunt", cards, {At::Left, 8, 0, 136, 150}, "STUNT", modes, "StuntMode");
    kit::button(w, "Career", cards, {At::Center, 0, 0, 136, 150}, "CAREER", modes, "CareerMode");
    kit::button(w, "Race", cards, {At::Right, 8, 0, 136, 150}, "RACE", modes, "RaceMode");
    back(w, ui, modes, "back");

    modes.loading = loadingPanel(w, ui);
}

void buildDifficulty(engine::World& w) {
    GameObject host = kit::node(w, "Difficulty");
    auto& screen = host.add<difficulty>();

    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, kit::fill(), kBackdrop, true, 1);
    title(w, ui, "SELECT DIFFICULTY");
    kit::button(w, "Easy", ui, {At::Right, 120, -70, 220, 52}, "EASY", screen, "difficultybtn");
    kit::button(w, "Medium", ui, {At::Right, 120, 0, 220, 52}, "MEDIUM", screen, "difficultybtn");
    kit::button(w, "Hard", ui, {At::Right, 120, 70, 220, 52}, "HARD", screen, "difficultybtn");
    back(w, ui, screen, "levelback");

    screen.loading = loadingPanel(w, ui);
}

// ---------------------------------------------------------------- level selection

namespace {

/// One level selection screen: a grid of level buttons, each wired interactable with its
/// lock mark shown (level 0's hidden, as level 0 is always open), a hidden reward button
/// on each level, the back button and the loading panel.
void buildLevelScreen(engine::World& w, LevelSelectionScreen& screen, const std::string& heading) {
    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, kit::fill(), kBackdrop, true, 1);
    title(w, ui, heading);

    // Three tiles a row, right of the medium rectangle these screens show at the bottom
    // left and below the banner: each tile is the level button with its reward button
    // (shown on the first locked level) beneath it, never on it.
    // The tiles and the reward buttons share one unseen place, shrunk together on a small
    // screen.
    const Place tiles = kit::besideAds({At::TopRight, 0, 52, 452, 308});
    GameObject grid = kit::panel(w, "Levels", ui, tiles, kPanel, true, 0);
    GameObject rewards = kit::panel(w, "Rewards", ui, tiles, kPanel, true, 0);
    for (int i = 0; i < kLevelsPerMode; ++i) {
        int col = i % 3, row = i / 3;
        float x = 8 + 148 * float(2 - col), y = 8 + 154 * float(row);
        std::string number = std::to_string(i + 1);
        auto& level = kit::button(w, "Level" + number, grid, {At::TopRight, x, y, 140, 100},
                                  "LEVEL " + number, screen, "PlayLevel", {engine::Arg(i)});
        level.interactable = true;
        GameObject mark =
            kit::panel(w, "Locked", level.gameObject(), kit::fill(), kLock, i != 0, 0.8f);
        kit::label(w, "LockedText", mark, {At::Bottom, 0, 6, 120, 28}, "LOCKED", 18);
        screen.LevelButtons.push_back(level);

        auto& reward =
            kit::button(w, "Reward" + number, rewards, {At::TopRight, x, y + 104, 140, 42},
                        "WATCH AD TO UNLOCK", screen, "rewardunlock", {engine::Arg(i)}, false);
        tint(reward.gameObject(), kReward);
        screen.Buttons.push_back(reward.gameObject());
    }
    back(w, ui, screen, "levelback");

    screen.loading = loadingPanel(w, ui);
}

}  // namespace

void buildLevelSelection(engine::World& w) {
    auto& screen = kit::node(w, "LevelSelection").add<levelSelection>();
    buildLevelScreen(w, screen, "CAREER");
}

void buildStuntLevelSelection(engine::World& w) {
    auto& screen = kit::node(w, "StuntLevelSelection").add<StuntLevelSelection>();
    buildLevelScreen(w, screen, "STUNT");
}

void buildRaceLevelSelection(engine::World& w) {
    auto& screen = kit::node(w, "RaceLevelSelection").add<RaceLevelSelection>();
    buildLevelScreen(w, screen, "RACE");
}

}  // namespace scenes
