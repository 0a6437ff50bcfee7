// The bike selection screen: three bikes on a turntable, their bars and gauges, paging,
// the rewarded unlock and the way on to the mode choice.
#include <array>
#include <string>

#include "frontend/PlayerSelection.h"
#include "frontend/Rotation.h"
#include "scenes/BikeTable.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"

namespace scenes {

using engine::GameObject;
using kit::Rgb;

namespace {

constexpr Rgb kPanel{0.08f, 0.1f, 0.16f};
constexpr Rgb kBarBack{0.2f, 0.2f, 0.24f};
constexpr Rgb kBarFill{0.2f, 0.8f, 0.35f};

/// Preview turn rate, in quarter turns per second.
constexpr float kPreviewSpin = 0.25f;

GameObject previewModel(engine::World& w, int index, GameObject parent, Rgb colour, bool active) {
    GameObject bike = kit::node(w, "Bike" + std::to_string(index), parent, {}, active);
    kit::box(w, "Frame", bike, {0, 0.7f, 0}, {0.35f, 0.5f, 1.6f}, colour);
    kit::box(w, "Tank", bike, {0, 1.0f, 0.3f}, {0.4f, 0.25f, 0.5f}, colour);
    kit::box(w, "Seat", bike, {0, 1.0f, -0.3f}, {0.3f, 0.12f, 0.6f}, {0.1f, 0.1f, 0.1f});
    kit::cylinder(w, "FrontWheel", bike, {0, 0.35f, 0.75f}, {0.7f, 0.15f, 0.7f},
                  {0.05f, 0.05f, 0.05f});
    kit::cylinder(w, "RearWheel", bike, {0, 0.35f, -0.75f}, {0.7f, 0.15f, 0.7f},
                  {0.05f, 0.05f, 0.05f});
    bike.add<PlayerRotation>().Speed = kPreviewSpin;
    return bike;
}

/// A captioned bar: a dark track with the fillable image over it.
engine::Ref<engine::Image> bar(engine::World& w, GameObject parent, const std::string& name,
                               const std::string& caption, float y) {
    kit::label(w, name + "Caption", parent, {0.03f, y, 0.12f, 0.05f}, caption, 22);
    kit::image(w, name + "Track", parent, {0.15f, y + 0.01f, 0.15f, 0.03f}, kBarBack);
    return kit::image(w, name + "Bar", parent, {0.15f, y + 0.01f, 0.15f, 0.03f}, kBarFill);
}

/// A read-only gauge: the screen writes its value, the player cannot drag it.
engine::Ref<engine::Slider> gauge(engine::World& w, GameObject parent, const std::string& name,
                                  const std::string& caption, float y) {
    kit::label(w, name + "Caption", parent, {0.7f, y, 0.12f, 0.05f}, caption, 22);
    auto& s = kit::slider(w, name, parent, {0.82f, y + 0.01f, 0.15f, 0.03f}, 0, 100, 0);
    s.interactable = false;
    return s;
}

}  // namespace

void buildPlayerSelection(engine::World& w) {
    GameObject host = kit::node(w, "PlayerSelection");
    auto& screen = host.add<playerselection>();

    // ---- The turntable and the three preview models (bike 0's shown) ----
    GameObject room = kit::node(w, "Showroom");
    kit::box(w, "Floor", room, {0, -0.05f, 0}, {30, 0.1f, 30}, {0.18f, 0.18f, 0.2f});
    kit::cylinder(w, "Turntable", room, {0, 0.05f, 0}, {3.2f, 0.1f, 3.2f}, {0.35f, 0.35f, 0.4f});
    screen.players = kit::node(w, "Players", {}, {0, 0.1f, 0});
    for (size_t i = 0; i < bikes::kBikes.size(); ++i) {
        const bikes::BikeDef& def = bikes::kBikes[i];
        PlayerAttributes record;
        record.player = previewModel(w, int(i), screen.players, def.colour, i == 0);
        record.speed = def.speed;
        record.handling = def.handling;
        record.grip = def.grip;
        record.brake = def.brake;
        record.price = def.price;
        record.Locked = def.locked;
        screen.playerattributes.push_back(record);
    }
    GameObject camera = kit::node(w, "MainCamera", {}, {0, 1.8f, -5.5f});
    camera.setEulerAngles({12, 0, 0});
    camera.add<engine::Camera>();

    // ---- Screen ----
    GameObject ui = kit::canvas(w);
    kit::label(w, "Title", ui, {0.3f, 0.86f, 0.4f, 0.1f}, "SELECT BIKE", 52);

    // Dragging sideways over the preview turns the bikes on the turntable.
    GameObject turnArea =
        kit::panel(w, "RotateArea", ui, {0.32f, 0.25f, 0.36f, 0.55f}, kPanel, true, 0);
    turnArea.add<RotatePlayer>().player = screen.players;

    GameObject stats = kit::panel(w, "Stats", ui, {0.02f, 0.35f, 0.3f, 0.35f}, kPanel, true, 0.6f);
    screen.speed = bar(w, stats, "Speed", "SPEED", 0.62f);
    screen.handle = bar(w, stats, "Handling", "HANDLING", 0.54f);
    screen.grip = bar(w, stats, "Grip", "GRIP", 0.46f);
    screen.brake = bar(w, stats, "Brake", "BRAKE", 0.38f);

    GameObject gauges = kit::panel(w, "Gauges", ui, {0.68f, 0.4f, 0.3f, 0.3f}, kPanel, true, 0.6f);
    screen.speedslider = gauge(w, gauges, "SpeedGauge", "SPEED", 0.6f);
    screen.Handlingslider = gauge(w, gauges, "HandlingGauge", "HANDLING", 0.52f);
    screen.Boostslider = gauge(w, gauges, "BoostGauge", "BOOST", 0.44f);

    kit::label(w, "PriceCaption", ui, {0.4f, 0.18f, 0.1f, 0.05f}, "PRICE", 24);
    screen.price = kit::label(w, "Price", ui, {0.5f, 0.18f, 0.1f, 0.05f}, "0", 28);
    kit::label(w, "EarningsCaption", ui, {0.76f, 0.88f, 0.12f, 0.05f}, "EARNINGS", 24);
    screen.totalEarninig = kit::label(w, "Earnings", ui, {0.88f, 0.88f, 0.1f, 0.05f}, "0", 28);

    screen.previousB =
        kit::button(w, "Previous", ui, {0.22f, 0.45f, 0.08f, 0.12f}, "<", screen, "Previous")
            .gameObject();
    screen.nextB =
        kit::button(w, "Next", ui, {0.7f, 0.45f, 0.08f, 0.12f}, ">", screen, "Next").gameObject();
    screen.play =
        kit::button(w, "PlayButton", ui, {0.42f, 0.04f, 0.16f, 0.11f}, "PLAY", screen, "Play")
            .gameObject();
    screen.buy = kit::button(w, "Unlock", ui, {0.42f, 0.04f, 0.16f, 0.11f}, "WATCH AD TO UNLOCK",
                             screen, "UnLockPlayer", {}, false)
                     .gameObject();
    kit::button(w, "Back", ui, {0.02f, 0.86f, 0.1f, 0.1f}, "BACK", screen, "Back");

    screen.loading = kit::panel(w, "Loading", ui, {0, 0, 1, 1}, kPanel, false, 0.92f);
    kit::label(w, "LoadingText", screen.loading, {0.3f, 0.45f, 0.4f, 0.1f}, "Loading...", 44);
}

}  // namespace scenes
