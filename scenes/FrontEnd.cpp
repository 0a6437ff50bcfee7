// The menu screens: the splash screen, the main menu, the mode and difficulty choice and
// the three level selection screens. The bike selection is in FrontEndBikes.cpp.
#include <string>

#include "frontend/LevelSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/ModeSelection.h"
#include "frontend/Rotation.h"
#include "frontend/Splash.h"
#include "platform/Activator.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"

namespace scenes {

using engine::GameObject;
using kit::Rect;
using kit::Rgb;

namespace {

constexpr Rgb kBackdrop{0.06f, 0.08f, 0.14f};
constexpr Rgb kPanel{0.08f, 0.1f, 0.16f};
constexpr Rgb kLock{0.25f, 0.25f, 0.28f};
constexpr Rgb kReward{0.95f, 0.7f, 0.1f};

/// The full-screen loading panel every menu shows before it moves on; it starts hidden.
GameObject loadingPanel(engine::World& w, GameObject canvas) {
    GameObject panel = kit::panel(w, "Loading", canvas, {0, 0, 1, 1}, kPanel, false, 0.92f);
    kit::label(w, "LoadingText", panel, {0.3f, 0.45f, 0.4f, 0.1f}, "Loading...", 44);
    return panel;
}

void tint(GameObject control, Rgb colour) {
    if (engine::Visual* v = control.get<engine::Visual>().get()) {
        v->color[0] = colour.r;
        v->color[1] = colour.g;
        v->color[2] = colour.b;
    }
}

void title(engine::World& w, GameObject canvas, std::string text) {
    kit::label(w, "Title", canvas, {0.2f, 0.84f, 0.6f, 0.12f}, std::move(text), 56);
}

/// A small showroom for the menus' 3D backdrop: a floor and a bike on a turntable.
void showroom(engine::World& w) {
    GameObject room = kit::node(w, "Showroom");
    kit::box(w, "Floor", room, {0, -0.05f, 0}, {30, 0.1f, 30}, {0.18f, 0.18f, 0.2f});
    kit::cylinder(w, "Turntable", room, {0, 0.05f, 0}, {3.2f, 0.1f, 3.2f}, {0.35f, 0.35f, 0.4f});
    GameObject bike = kit::node(w, "DisplayBike", room, {0, 0.1f, 0});
    kit::box(w, "Frame", bike, {0, 0.7f, 0}, {0.35f, 0.5f, 1.6f}, {0.85f, 0.1f, 0.1f});
    kit::box(w, "Seat", bike, {0, 1.0f, -0.2f}, {0.3f, 0.12f, 0.6f}, {0.1f, 0.1f, 0.1f});
    kit::cylinder(w, "FrontWheel", bike, {0, 0.35f, 0.75f}, {0.7f, 0.15f, 0.7f},
                  {0.05f, 0.05f, 0.05f});
    kit::cylinder(w, "RearWheel", bike, {0, 0.35f, -0.75f}, {0.7f, 0.15f, 0.7f},
                  {0.05f, 0.05f, 0.05f});
}

}  // namespace

// ---------------------------------------------------------------- splash

void buildSplash(engine::World& w) {
    kit::node(w, "Splash").add<Splash>();
    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, {0, 0, 1, 1}, kBackdrop, true, 1);
    kit::label(w, "Logo", ui, {0.25f, 0.5f, 0.5f, 0.2f}, "PILLION", 96);
    kit::label(w, "Tagline", ui, {0.25f, 0.38f, 0.5f, 0.08f}, "ride, carry, race", 32);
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
    kit::button(w, "Play", ui, {0.4f, 0.55f, 0.2f, 0.12f}, "PLAY", menu, "Play");

    // The volume slider: its value change runs ChangeVolume, so music on and off (which
    // only move the slider) reach the volume and the stored value too.
    kit::label(w, "VolumeLabel", ui, {0.35f, 0.44f, 0.3f, 0.05f}, "MUSIC VOLUME", 24);
    auto& volume = kit::slider(w, "Volume", ui, {0.35f, 0.38f, 0.3f, 0.05f}, 0, 1, 1);
    auto& sound = volume.gameObject().add<Soundsetting>();
    sound.volumeSilder = volume;
    kit::bind(volume, sound, "ChangeVolume");
    menu.Slider = volume;

    GameObject settings =
        kit::panel(w, "SettingsPanel", ui, {0.3f, 0.2f, 0.4f, 0.6f}, kPanel, false);
    auto& settingsPanel = settings.add<engine::Activator>();
    kit::label(w, "SettingsTitle", settings, {0.35f, 0.7f, 0.3f, 0.08f}, "SETTINGS", 40);
    kit::button(w, "MusicOn", settings, {0.34f, 0.56f, 0.15f, 0.09f}, "MUSIC ON", menu, "MusicOn");
    kit::button(w, "MusicOff", settings, {0.51f, 0.56f, 0.15f, 0.09f}, "MUSIC OFF", menu,
                "MusicOFF");
    kit::button(w, "Privacy", settings, {0.37f, 0.42f, 0.26f, 0.09f}, "PRIVACY POLICY", menu,
                "Privacy");
    auto& close = kit::button(w, "Close", settings, {0.42f, 0.26f, 0.16f, 0.09f}, "CLOSE", menu,
                              "settingoff");
    kit::bind(close, settingsPanel, "Hide");

    auto& open =
        kit::button(w, "Settings", ui, {0.02f, 0.86f, 0.12f, 0.1f}, "SETTINGS", menu, "setting");
    kit::bind(open, settingsPanel, "Show");
    kit::button(w, "RateUs", ui, {0.3f, 0.2f, 0.12f, 0.1f}, "RATE US", menu, "RateUs");
    kit::button(w, "MoreGames", ui, {0.44f, 0.2f, 0.12f, 0.1f}, "MORE GAMES", menu, "MoreGames");
    kit::button(w, "Exit", ui, {0.58f, 0.2f, 0.12f, 0.1f}, "EXIT", menu, "Exit");

    menu.loading = loadingPanel(w, ui);
}

// ---------------------------------------------------------------- mode and difficulty

void buildModeSelection(engine::World& w) {
    GameObject host = kit::node(w, "ModeSelection");
    auto& modes = host.add<modeSelection>();

    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, {0, 0, 1, 1}, kBackdrop, true, 1);
    title(w, ui, "SELECT MODE");
    // The three mode cards slide in with the screen's opening animation.
    GameObject cards = kit::panel(w, "ModeCards", ui, {0.1f, 0.3f, 0.8f, 0.45f}, kPanel, true, 0);
    modes.anim = kit::animator(cards, {});
    kit::button(w, "Stunt", cards, {0.12f, 0.35f, 0.22f, 0.35f}, "STUNT", modes, "StuntMode");
    kit::button(w, "Career", cards, {0.39f, 0.35f, 0.22f, 0.35f}, "CAREER", modes, "CareerMode");
    kit::button(w, "Race", cards, {0.66f, 0.35f, 0.22f, 0.35f}, "RACE", modes, "RaceMode");
    kit::button(w, "Back", ui, {0.02f, 0.86f, 0.1f, 0.1f}, "BACK", modes, "back");

    modes.loading = loadingPanel(w, ui);
}

void buildDifficulty(engine::World& w) {
    GameObject host = kit::node(w, "Difficulty");
    auto& screen = host.add<difficulty>();

    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, {0, 0, 1, 1}, kBackdrop, true, 1);
    title(w, ui, "SELECT DIFFICULTY");
    kit::button(w, "Easy", ui, {0.4f, 0.6f, 0.2f, 0.1f}, "EASY", screen, "difficultybtn");
    kit::button(w, "Medium", ui, {0.4f, 0.46f, 0.2f, 0.1f}, "MEDIUM", screen, "difficultybtn");
    kit::button(w, "Hard", ui, {0.4f, 0.32f, 0.2f, 0.1f}, "HARD", screen, "difficultybtn");
    kit::button(w, "Back", ui, {0.02f, 0.86f, 0.1f, 0.1f}, "BACK", screen, "levelback");

    screen.loading = loadingPanel(w, ui);
}

// ---------------------------------------------------------------- level selection

namespace {

constexpr int kLevelsPerMode = 6;

/// One level selection screen: a grid of level buttons, each wired interactable with its
/// lock mark shown (level 0's hidden, as level 0 is always open), a hidden reward button
/// on each level, the back button and the loading panel.
void buildLevelScreen(engine::World& w, LevelSelectionScreen& screen, const std::string& heading) {
    GameObject ui = kit::canvas(w);
    kit::panel(w, "Backdrop", ui, {0, 0, 1, 1}, kBackdrop, true, 1);
    title(w, ui, heading);

    GameObject grid = kit::node(w, "Levels", ui);
    GameObject rewards = kit::node(w, "Rewards", ui);
    for (int i = 0; i < kLevelsPerMode; ++i) {
        int col = i % 3, row = i / 3;
        Rect at{0.14f + 0.25f * float(col), 0.48f - 0.28f * float(row), 0.22f, 0.22f};
        std::string number = std::to_string(i + 1);
        auto& level = kit::button(w, "Level" + number, grid, at, "LEVEL " + number, screen,
                                  "PlayLevel", {engine::Arg(i)});
        level.interactable = true;
        GameObject mark = kit::panel(w, "Locked", level.gameObject(), at, kLock, i != 0, 0.8f);
        kit::label(w, "LockedText", mark, {at.x, at.y + 0.12f, at.w, 0.06f}, "LOCKED", 26);
        screen.LevelButtons.push_back(level);

        auto& reward = kit::button(
            w, "Reward" + number, rewards, {at.x + 0.02f, at.y + 0.01f, at.w - 0.04f, 0.07f},
            "WATCH AD TO UNLOCK", screen, "rewardunlock", {engine::Arg(i)}, false);
        tint(reward.gameObject(), kReward);
        screen.Buttons.push_back(reward.gameObject());
    }
    kit::button(w, "Back", ui, {0.02f, 0.86f, 0.1f, 0.1f}, "BACK", screen, "levelback");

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
