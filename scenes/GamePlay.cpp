// The career scene: a small town of streets and blocks, the rider's bike, the six career
// levels with their routes, and the screen's panels and controls.
#include <algorithm>
#include <array>
#include <cmath>

#include "career/DropTriggers.h"
#include "career/FirstLevelTriggers.h"
#include "career/Gamecontroller.h"
#include "career/Lvl1Trigger.h"
#include "career/Nudges.h"
#include "platform/Activator.h"
#include "platform/Relocator.h"
#include "scenes/Hud.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
using kit::Rect;
using kit::Rgb;

namespace {

constexpr Rgb kRoad{0.22f, 0.22f, 0.24f};
constexpr Rgb kGrass{0.25f, 0.55f, 0.25f};
constexpr Rgb kClient{0.95f, 0.55f, 0.2f};
constexpr Rgb kPassenger{0.9f, 0.4f, 0.6f};
constexpr Rgb kBarrel{0.85f, 0.35f, 0.1f};
constexpr Rgb kPickupBeacon{1.0f, 0.8f, 0.15f};
constexpr Rgb kDropBeacon{0.2f, 1.0f, 0.45f};

/// The town's street grid: streets every 120 m along x and z, from -360 to 360.
constexpr float kBlock = 120;
constexpr int kStreets = 7;
constexpr float kStreetWidth = 14;

struct CareerLevel {
    const char* name;
    Vec3 spawn;
    float heading;  // degrees about y; 0 faces +z
    Vec3 pickup;    // the pick-up zone, the client waits beside it (level 4 has none)
    Vec3 dropoff;   // the destination (level 4: its completion volume)
    Vec3 nudge;     // a barrel on the way that tugs a rider who runs into it
    float time;
    const char* instruction;
};

// Every point lies on a street of the grid, so each route is rideable: the pick-up lies
// along the way from the spawn point and the destination further on.
// clang-format off
constexpr auto kLevels = std::to_array<CareerLevel>({
    // name, spawn point, heading, pick-up, destination, barrel, time, instruction
    {"Level1", {0, 0, -300},    0,   {0, 0, -120},    {240, 0, 240},   {4, 0.5f, -210},    240,
     "Pick up Sam at the fountain, drop him at the market, then take Mia to the stadium."},
    {"Level2", {-240, 0, -300}, 0,   {-240, 0, -60},  {-120, 0, 240},  {-244, 0.5f, -180}, 150,
     "Your client waits by the old bridge. Take her to the museum before time runs out."},
    {"Level3", {240, 0, -300},  0,   {240, 0, 0},     {-60, 0, 120},   {244, 0.5f, -150},  180,
     "Pick up the courier at the bank and bring him to the town hall."},
    {"Level4", {-360, 0, 0},    90,  {-120, 0, 0},    {120, 0, -240},  {-240, 0.5f, 4},    165,
     "A tourist needs a ride from the square to the harbour."},
    {"Level5", {360, 0, 300},   180, {},              {360, 0, -300},  {356, 0.5f, 60},    120,
     "No passenger this time: ride the whole east road to the finish flag."},
    {"Level6", {-360, 0, 360},  90,  {0, 0, 360},     {120, 0, -120},  {-180, 0.5f, 364},  210,
     "Pick up the doctor at the hospital and rush her to the clinic across town."},
});
// clang-format on
static_assert(kLevels.size() == kLevelsPerMode, "one row a career level");

constexpr Vec3 kStageSize{10, 4, 10};
constexpr Vec3 kPickupSize{12, 4, 12};
/// Figures stand on the pavement: 9 m from a street's centre line, clear of the road
/// (7 m) and of the blocks (15 m).
constexpr Vec3 kKerb{9, 0, 0};
constexpr Vec3 kCorner{9, 0, 9};
constexpr Vec3 kUp{0, 1, 0};

GameObject buildTown(engine::World& w) {
    GameObject town = kit::node(w, "Town");
    kit::looks(kit::box(w, "Ground", town, {0, -0.5f, 0}, {900, 1, 900}, kGrass, true, true),
               "ground");
    float extent = kBlock * (kStreets - 1);
    for (int i = 0; i < kStreets; ++i) {
        float c = -extent / 2 + kBlock * float(i);
        kit::looks(kit::box(w, "StreetX" + std::to_string(i), town, {0, 0.01f, c},
                            {extent + kStreetWidth, 0.02f, kStreetWidth}, kRoad),
                   "street");
        kit::looks(kit::box(w, "StreetZ" + std::to_string(i), town, {c, 0.01f, 0},
                            {kStreetWidth, 0.02f, extent + kStreetWidth}, kRoad),
                   "street");
    }
    // Kerbs along both edges of every street between its crossings: a low step up to the
    // pavement that the wheels feel, open at every crossing.
    constexpr float kKerbHeight = 0.12f, kKerbWidth = 0.5f;
    const Rgb kerbColour{0.7f, 0.7f, 0.68f};
    for (int i = 0; i < kStreets; ++i) {
        float c = -extent / 2 + kBlock * float(i);
        for (int j = 0; j + 1 < kStreets; ++j) {
            float mid = -extent / 2 + kBlock * (float(j) + 0.5f);
            float length = kBlock - kStreetWidth;
            for (float side : {-1.0f, 1.0f}) {
                float edge = c + side * (kStreetWidth + kKerbWidth) / 2;
                std::string n =
                    std::to_string(i) + "_" + std::to_string(j) + (side < 0 ? "a" : "b");
                kit::box(w, "KerbX" + n, town, {mid, kKerbHeight / 2, edge},
                         {length, kKerbHeight, kKerbWidth}, kerbColour, true, true);
                kit::box(w, "KerbZ" + n, town, {edge, kKerbHeight / 2, mid},
                         {kKerbWidth, kKerbHeight, length}, kerbColour, true, true);
            }
        }
    }
    // A wall round the town beyond its last streets: the ride ends at the town's edge.
    const float wallAt = extent / 2 + 40;
    const Rgb wallColour{0.62f, 0.58f, 0.52f};
    for (float side : {-1.0f, 1.0f}) {
        kit::box(w, side < 0 ? "TownWallWest" : "TownWallEast", town, {side * wallAt, 1.25f, 0},
                 {1, 2.5f, 2 * wallAt + 1}, wallColour, true, true);
        kit::box(w, side < 0 ? "TownWallSouth" : "TownWallNorth", town, {0, 1.25f, side * wallAt},
                 {2 * wallAt + 1, 2.5f, 1}, wallColour, true, true);
    }
    // One building per block, its height varying so the skyline reads.
    for (int i = 0; i + 1 < kStreets; ++i) {
        for (int j = 0; j + 1 < kStreets; ++j) {
            float x = -extent / 2 + kBlock * (float(i) + 0.5f);
            float z = -extent / 2 + kBlock * (float(j) + 0.5f);
            float h = 12 + float((i * 7 + j * 13) % 5) * 9;
            Rgb tint{0.55f + 0.07f * float(i % 3), 0.5f + 0.05f * float(j % 4), 0.48f};
            GameObject block = kit::box(
                w, "Block" + std::to_string(i) + "_" + std::to_string(j), town, {x, h / 2, z},
                {kBlock - kStreetWidth - 16, h, kBlock - kStreetWidth - 16}, tint, true, true);
            kit::looks(block, "building");
        }
    }
    return town;
}

/// A landmark a level's instruction names, drawn by the client in place of the block beside
/// `point` (the block on the side where the client stands, and the far side at the town's
/// edge), with a sign at the corner facing the point. Drawn only: the block's own collider
/// stays what the rider meets.
void landmark(engine::World& w, GameObject level, const char* name, Vec3 point) {
    float extent = kBlock * (kStreets - 1);
    auto blockIndex = [&](float c) {
        // A street line gives the block past it; a point along a block gives that block.
        int k = int(std::floor((c + extent / 2) / kBlock + 0.01f));
        return std::clamp(k, 0, kStreets - 2);
    };
    int i = blockIndex(point.x), j = blockIndex(point.z);
    float x = -extent / 2 + kBlock * (float(i) + 0.5f),
          z = -extent / 2 + kBlock * (float(j) + 0.5f);
    float h = 12 + float((i * 7 + j * 13) % 5) * 9;
    GameObject o = kit::node(w, std::string("Landmark_") + name, level, {x, h / 2, z});
    auto& v = o.add<engine::Visual>();
    v.size = {kBlock - kStreetWidth - 16, h, kBlock - kStreetWidth - 16};
    v.model = std::string("landmark:") + name;
}

/// The phone call's camera: a child of the cut-scene object, on the street, framing the
/// client on the pavement; it outranks the chase camera while the cut-scene is on.
void cutsceneCamera(engine::World& w, GameObject cut, Vec3 client) {
    Vec3 at = cut.position() + Vec3{-2, 2, -6};
    Vec3 look = client + Vec3{0, 1.5f, 0} - at;
    float flat = std::sqrt(look.x * look.x + look.z * look.z);
    GameObject eye = kit::node(w, "CutsceneCamera", cut, Vec3{-2, 2, -6});
    eye.setEulerAngles({engine::degrees(std::atan2(-look.y, flat)), engine::headingOf(look), 0});
    auto& lens = eye.add<engine::Camera>();
    lens.depth = 1;
    lens.fieldOfView = 50;
}

/// Where a level's client waits: the one pick-up zone of the scene moves there when the
/// level starts.
GameObject pickupPoint(engine::World& w, GameObject level, Vec3 at) {
    return kit::node(w, "PickUpPoint", level, at + kUp);
}

}  // namespace

void buildGamePlay(engine::World& w) {
    GameObject controllerObject = kit::node(w, "GameController");
    auto& gc = controllerObject.add<Gamecontroller>();

    buildTown(w);

    // ---- The rider's bike, its models, passengers and engine sounds ----
    GameObject bike = kit::rideableBike(w);
    gc.playerBike = bike;
    gc.Bikes = kit::bikeModels(w, bike, {0.6f, 0.9f, 2.0f});
    gc.player = kit::cylinder(w, "Rider", bike, {0, 1.4f, -0.1f}, {0.45f, 1.2f, 0.45f},
                              {0.2f, 0.2f, 0.25f});
    kit::looks(gc.player, "rider");
    gc.sitingplayer1 = kit::cylinder(w, "SittingPassenger1", bike, {0, 1.4f, -0.7f},
                                     {0.45f, 1.1f, 0.45f}, kPassenger, false);
    kit::looks(gc.sitingplayer1, "passenger");
    gc.sitingplayer2 = kit::cylinder(w, "SittingPassenger2", bike, {0, 1.4f, -0.7f},
                                     {0.45f, 1.1f, 0.45f}, kClient, false);
    kit::looks(gc.sitingplayer2, "passenger");
    kit::rideBikes(bike, gc.Bikes, gc.player);
    kit::EngineSounds engine = kit::engineSounds(w, bike);
    gc.hightsound = engine.high;
    gc.lowsound = engine.low;
    gc.idlesound = engine.idle;
    GameObject camera = kit::node(w, "MainCamera", bike, {0, 3.5f, -7});
    camera.add<engine::Camera>();
    camera.setLocalRotation(engine::Quat::fromEuler({15, 0, 0}));

    // ---- The career levels ----
    GameObject levelsRoot = kit::node(w, "CareerLevels");
    for (size_t i = 0; i < kLevels.size(); ++i) {
        const CareerLevel& def = kLevels[i];
        Level_Attributes record;
        record.LevelObject = kit::node(w, def.name, levelsRoot, {}, false);
        record.spawnpoints = kit::node(w, "SpawnPoint", record.LevelObject, def.spawn);
        record.spawnpoints.setEulerAngles({0, def.heading, 0});
        record.levelinstruction = def.instruction;
        record.time = def.time;
        gc.levels.push_back(record);
    }
    auto content = [&](size_t level) { return gc.levels[level].LevelObject; };

    // Level index 0: the phone call, the first client and the two-passenger chain. Its
    // stages lie inside its content object, so the walk's switching on `trigger1` in other
    // levels has no effect there.
    const CareerLevel& first = kLevels[0];
    std::vector<GameObject> pickupPoints;
    pickupPoints.push_back(pickupPoint(w, content(0), first.pickup));
    gc.cutscenelvl1 =
        kit::node(w, "CutsceneLevel1", content(0), first.pickup + Vec3{4, 0, 0}, false);
    callCard(w, gc.cutscenelvl1, "Sam needs a lift from the fountain. Follow the arrow to him.");
    gc.lvl1player =
        kit::figure(w, "Client1", content(0), first.pickup + kKerb, kClient, {"Call", "Walk"});
    cutsceneCamera(w, gc.cutscenelvl1, first.pickup + kKerb);
    const Vec3 market{120, 0, -120};
    const Vec3 secondPickup{120, 0, 120};
    gc.trigger1 = kit::volume(w, "Trigger1", content(0), market + kUp, kStageSize, false);
    kit::beacon(gc.trigger1, kDropBeacon);
    gc.trigger1.add<lvl1trigger2>();
    gc.PlayerOn1 =
        kit::figure(w, "PassengerAtMarket", content(0), market + kCorner, kClient, {}, false);
    gc.trigger2 = kit::volume(w, "Trigger2", content(0), secondPickup + kUp, kStageSize, false);
    kit::beacon(gc.trigger2, kPickupBeacon);
    gc.trigger2.add<lvl1trigger3>();
    gc.lvl1player2 =
        kit::figure(w, "Client2", content(0), secondPickup + kKerb, kPassenger, {"Call", "Walk"});
    gc.cutscene_2lvl1 =
        kit::node(w, "Cutscene2Level1", content(0), secondPickup + Vec3{4, 0, 0}, false);
    callCard(w, gc.cutscene_2lvl1, "Mia is waiting for a ride to the stadium.");
    cutsceneCamera(w, gc.cutscene_2lvl1, secondPickup + kKerb);
    gc.trigger3 = kit::volume(w, "Trigger3", content(0), first.dropoff + kUp, kStageSize, false);
    kit::beacon(gc.trigger3, kDropBeacon);
    gc.trigger3.add<lvltrigger4>();
    gc.PlayerOn2 = kit::figure(w, "PassengerAtStadium", content(0), first.dropoff + kCorner,
                               kPassenger, {}, false);

    // The levels the shared drop-off serves (the career's casting table names their stage
    // fields): a call, a client at the pick-up, a drop-off and a destination.
    for (size_t level = 0; level < kLevels.size(); ++level) {
        const Casting* m = Gamecontroller::casting(int(level));
        if (!m || !m->dropVolume) continue;
        const CareerLevel& def = kLevels[level];
        GameObject root = content(level);
        GameObject& cut = gc.*m->cut;
        GameObject& dropVolume = gc.*m->dropVolume;
        pickupPoints.push_back(pickupPoint(w, root, def.pickup));
        cut = kit::node(w, "Cutscene", root, def.pickup + Vec3{4, 0, 0}, false);
        callCard(w, cut, "A client needs a ride. Follow the arrow to the pick-up.");
        gc.*m->client =
            kit::figure(w, "Client", root, def.pickup + kKerb, kClient, {"Call", "Walk"});
        cutsceneCamera(w, cut, def.pickup + kKerb);
        dropVolume = kit::volume(w, "DropOff", root, def.dropoff + kUp, kStageSize, false);
        kit::beacon(dropVolume, kDropBeacon);
        dropVolume.add<Droptriggerlvl1>();
        gc.*m->dropped =
            kit::figure(w, "Destination", root, def.dropoff + kCorner, kClient, {}, false);
    }

    // The meeting point: the rider waits inside until the pick-up bar is full. One zone serves
    // every level with a passenger; level index 4 has none on its route, so there the zone
    // stays parked out on the grass beyond the town's last street.
    GameObject zone = kit::volume(w, "PickUpZone", {}, {-420, 1, 420}, kPickupSize);
    kit::beacon(zone, kPickupBeacon);
    zone.add<Lvl1Trigger>();
    zone.add<engine::Relocator>().anchors = pickupPoints;

    // Level index 4: no passenger; the ride ends at the finish flag across the east road.
    const CareerLevel& east = kLevels[4];
    GameObject finishLine =
        kit::volume(w, "FinishLine", content(4), east.dropoff + kUp, {kStreetWidth, 4, 6});
    finishLine.add<lvlcompletetrigger>();
    kit::beacon(finishLine, kDropBeacon);
    kit::looks(
        kit::box(w, "FinishFlag", content(4), east.dropoff + Vec3{kStreetWidth / 2 + 1, 3, 0},
                 {0.2f, 6, 0.2f}, {0.95f, 0.95f, 0.95f}),
        "flagpole");

    // The places the instructions name, where the missions lead.
    struct Landmark {
        size_t level;
        const char* name;
        Vec3 at;
    };
    const Landmark landmarks[] = {
        {0, "fountain", kLevels[0].pickup},  {0, "market", market},
        {0, "stadium", kLevels[0].dropoff},  {1, "bridge", kLevels[1].pickup},
        {1, "museum", kLevels[1].dropoff},   {2, "bank", kLevels[2].pickup},
        {2, "townhall", kLevels[2].dropoff}, {3, "square", kLevels[3].pickup},
        {3, "harbour", kLevels[3].dropoff},  {5, "hospital", kLevels[5].pickup},
        {5, "clinic", kLevels[5].dropoff},
    };
    for (const Landmark& l : landmarks) landmark(w, content(l.level), l.name, l.at);

    // A barrel on every route; the second level also carries its old marker at the bend
    // towards the museum.
    for (size_t i = 0; i < kLevels.size(); ++i) {
        kit::looks(kit::box(w, "Barrel", content(i), kLevels[i].nudge, {0.8f, 1, 0.8f}, kBarrel,
                            true, true),
                   "barrel")
            .add<hitobjects>();
    }
    kit::volume(w, "Lvl2Trigger1", content(1), Vec3{-240, 0, 240} + kUp, kStageSize)
        .add<lvl2trigger1>();

    // ---- Screen ----
    HudOptions screen;
    screen.controller = &gc;
    screen.career = true;
    screen.selectedKey = "Selectedlevel";
    screen.failedTitle = "TIME UP";
    Hud hud = buildHud(w, screen);
    gc.playerUI = hud.playerUI;
    kit::rideHints(w, hud.playerUI, bike, "FirstRideCareer");
    gc.timerTxT = hud.timer;
    gc.mobile = hud.phone;
    gc.Instructionpanel = hud.instructionPanel;
    gc.instruction = hud.instruction;
    gc.levelComplete = hud.levelComplete;
    gc.levelFailed = hud.levelFailed;
    gc.Slider1 = hud.pickupBar;
    gc.Slider = hud.progress;
    gc.value = 2;
    gc.loadingads = hud.loadingAds;
    gc.img = hud.fade;

    // ---- The guidance: the street grid, and each level's places in the order its mission
    // sends the rider to them ----
    auto& guide = kit::courseGuide(w, hud.layer, bike);
    guide.lookahead = 12;
    std::vector<Vec3> crossings;
    std::vector<std::pair<int, int>> streets;
    float west = -kBlock * (kStreets - 1) / 2;
    for (int i = 0; i < kStreets; ++i) {
        for (int j = 0; j < kStreets; ++j) {
            crossings.push_back({west + kBlock * float(i), 0, west + kBlock * float(j)});
            if (i > 0) streets.emplace_back((i - 1) * kStreets + j, i * kStreets + j);
            if (j > 0) streets.emplace_back(i * kStreets + j - 1, i * kStreets + j);
        }
    }
    // What each stage asks, as the level's instruction tells it.
    const auto places = std::to_array<std::vector<GuideTarget>>({
        {{zone, true, "Pick up Sam at the fountain"},
         {gc.trigger1, true, "Drop Sam at the market"},
         {gc.trigger2, true, "Pick up Mia"},
         {gc.trigger3, true, "Take Mia to the stadium"}},
        {{zone, true, "Pick up your client at the old bridge"},
         {gc.lvl2trigger2, true, "Take her to the museum"}},
        {{zone, true, "Pick up the courier at the bank"},
         {gc.lvl3trigger2, true, "Take him to the town hall"}},
        {{zone, true, "Pick up the tourist at the square"},
         {gc.lvl4trigger1, true, "Take the tourist to the harbour"}},
        {{finishLine, false, "Ride the east road to the finish flag"}},
        {{zone, true, "Pick up the doctor at the hospital"},
         {gc.lvl6trigger1, true, "Rush her to the clinic"}},
    });
    static_assert(places.size() == kLevelsPerMode, "one guide course a career level");
    for (size_t i = 0; i < kLevels.size(); ++i)
        guide.courses.push_back({content(i), crossings, streets, false, places[i]});

    // ---- The rescue net: along every street, either way, inside the town's wall ----
    kit::RescueNet net;
    float reach = -west + kStreetWidth / 2 - 2;
    for (int i = 0; i < kStreets; ++i) {
        float c = west + kBlock * float(i);
        kit::spotsAlong(net.spots, {-reach, 0, c}, {reach, 0, c}, 10, true);
        kit::spotsAlong(net.spots, {c, 0, -reach}, {c, 0, reach}, 10, true);
    }
    net.floor = -5;
    net.areaMin = {-440, 0, -440};
    net.areaMax = {440, 0, 440};
    net.endPanels = {gc.levelComplete, gc.levelFailed};
    net.flash = hud.flash;
    kit::rescueNet(w, bike, std::move(net));
}

}  // namespace scenes
