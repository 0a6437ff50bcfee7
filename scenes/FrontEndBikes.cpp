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

GameObject previewModel(engine::World& w, int index, GameObject parent, const bikes::BikeDef& def,
                        bool active) {
    GameObject bike = kit::node(w, "Bike" + std::to_string(index), parent, {}, active);
    // The client draws the whole bike (wheels, fork, tank, seat, lights) in its colour.
    kit::looks(kit::box(w, "Model", bike, {0, 0.5f, 0}, {0.5f, 1.0f, 2.0f}, def.colour), def.model);
    bike.add<PlayerRotation>().Speed = kPreviewSpin;
    return bike;
}

/// A captioned bar: a dark track with the fillable image over it.
engine::Ref<engine::Image> bar(engine::World& w, GameObject parent, const std::string& name,
                               const std::string& caption, float y) {
    kit::label(w, name + "Caption", parent, {kit::At::TopLeft, 6, y, 92, 24}, caption, 14);
    kit::image(w, name + "Track", parent, {kit::At::TopLeft, 102, y + 6, 70, 12}, kBarBack);
    return kit::image(w, name + "Bar", parent, {kit::At::TopLeft, 102, y + 6, 70, 12}, kBarFill);
}

/// A read-only gauge: the screen writes its value, the player cannot drag it.
engine::Ref<engine::Slider> gauge(engine::World& w, GameObject parent, const std::string& name,
                                  const std::string& caption, float y) {
    kit::label(w, name + "Caption", parent, {kit::At::TopLeft, 6, y, 92, 24}, caption, 14);
    auto& s = kit::slider(w, name, parent, {kit::At::TopLeft, 102, y + 6, 70, 12}, 0, 100, 0);
    s.interactable = false;
    return s;
}

}  // namespace

void buildPlayerSelection(engine::World& w) {
    GameObject host = kit::node(w, "PlayerSelection");
    auto& screen = host.add<playerselection>();

    // ---- The turntable and a preview model a bike (bike 0's shown) ----
    GameObject room = kit::node(w, "Showroom");
    kit::box(w, "Floor", room, {0, -0.05f, 0}, {30, 0.1f, 30}, {0.42f, 0.43f, 0.46f});
    kit::cylinder(w, "Turntable", room, {0, 0.05f, 0}, {3.2f, 0.1f, 3.2f}, {0.35f, 0.35f, 0.4f});
    screen.players = kit::node(w, "Players", {}, {0, 0.1f, 0});
    for (size_t i = 0; i < bikes::kBikes.size(); ++i) {
        const bikes::BikeDef& def = bikes::kBikes[i];
        PlayerAttributes record;
        record.player = previewModel(w, int(i), screen.players, def, i == 0);
        record.speed = def.speed;
        record.handling = def.handling;
        record.grip = def.grip;
        record.brake = def.brake;
        record.price = def.price;
        record.Locked = def.locked;
        screen.playerattributes.push_back(record);
    }
    GameObject camera = kit::node(w, "MainCamera", {}, {0, 2.1f, -7.2f});
    camera.setEulerAngles({12, 0, 0});
    camera.add<engine::Camera>();

    // ---- Screen ----
    GameObject ui = kit::canvas(w);
    using kit::At;
    kit::button(w, "Back", ui, {At::TopLeft, 8, 8, 104, 44}, "BACK", screen, "Back");
    kit::label(w, "Title", ui, kit::besideAds({At::TopLeft, 124, 8, 300, 44}), "SELECT BIKE", 30);
    kit::label(w, "EarningsCaption", ui, {At::TopRight, 112, 58, 110, 28}, "EARNINGS", 16);
    screen.totalEarninig = kit::label(w, "Earnings", ui, {At::TopRight, 8, 58, 100, 28}, "0", 20);

    // Dragging sideways over the preview turns the bikes on the turntable; the arrows stand
    // either side of it, clear of the statistics and the gauges (all of it fits across the
    // smallest screen, 568 dp).
    GameObject turnArea =
        kit::panel(w, "RotateArea", ui, {At::Center, 0, 0, 100, 188}, kPanel, true, 0);
    turnArea.get<engine::Visual>()->role = engine::UiRole::DragArea;
    turnArea.add<RotatePlayer>().player = screen.players;
    screen.previousB =
        kit::button(w, "Previous", ui, {At::Center, -74, 0, 44, 72}, "<", screen, "Previous")
            .gameObject();
    screen.nextB =
        kit::button(w, "Next", ui, {At::Center, 74, 0, 44, 72}, ">", screen, "Next").gameObject();

    GameObject stats = kit::panel(w, "Stats", ui, {At::Left, 0, -20, 180, 132}, kPanel, true, 0.6f);
    screen.speed = bar(w, stats, "Speed", "SPEED", 6);
    screen.handle = bar(w, stats, "Handling", "HANDLING", 36);
    screen.grip = bar(w, stats, "Grip", "GRIP", 66);
    screen.brake = bar(w, stats, "Brake", "BRAKE", 96);

    GameObject gauges =
        kit::panel(w, "Gauges", ui, {At::Right, 0, -20, 180, 102}, kPanel, true, 0.6f);
    screen.speedslider = gauge(w, gauges, "SpeedGauge", "SPEED", 6);
    screen.Handlingslider = gauge(w, gauges, "HandlingGauge", "HANDLING", 36);
    screen.Boostslider = gauge(w, gauges, "BoostGauge", "BOOST", 66);

    // Play and its rewarded unlock share a place (one shows at a time), right of the
    // medium rectangle that comes with the loading panel; the price stands above them.
    kit::label(w, "PriceCaption", ui, {At::BottomRight, 112, 72, 80, 28}, "PRICE", 16);
    screen.price = kit::label(w, "Price", ui, {At::BottomRight, 8, 72, 100, 28}, "0", 20);
    screen.play =
        kit::button(w, "PlayButton", ui, {At::Bottom, 60, 12, 190, 52}, "PLAY", screen, "Play")
            .gameObject();
    screen.buy = kit::button(w, "Unlock", ui, {At::Bottom, 60, 12, 190, 52}, "WATCH AD TO UNLOCK",
                             screen, "UnLockPlayer", {}, false)
                     .gameObject();

    screen.loading = kit::modal(w, "Loading", ui, kit::fill(), kPanel, false, 0.92f);
    kit::label(w, "LoadingText", screen.loading, kit::besideAds({At::Center, 0, 0, 260, 50}),
               "Loading...", 30);
}

}  // namespace scenes
