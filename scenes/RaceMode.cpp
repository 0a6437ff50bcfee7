// The race scene: one circuit with six layouts that share the start/finish straight and the
// back straight, the player's bike on the grid, the rivals of each layout on their lanes, the
// three lap volumes, and the screen's countdown, lap display, controls and panels.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "guide/RacePosition.h"
#include "platform/Activator.h"
#include "race/RaceController.h"
#include "race/RaceTriggers.h"
#include "scenes/Hud.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
using kit::Rect;
using kit::Rgb;

namespace {

constexpr Rgb kRoad{0.2f, 0.2f, 0.22f};
constexpr Rgb kGrass{0.28f, 0.5f, 0.24f};
constexpr Rgb kKerb{0.85f, 0.15f, 0.12f};
constexpr Rgb kLine{0.95f, 0.95f, 0.95f};

constexpr float kRoadWidth = 12;
/// The barriers on both sides of every straight, this far from its centre line: a run-off
/// beside the road that a wide line through a corner needs, and nothing a lap could cut.
constexpr float kBarrierOffset = 13;
constexpr Rgb kBarrier{0.85f, 0.85f, 0.88f};
/// Recovery spots keep this far after a corner and before the next, metres.
constexpr float kSpotClear = 12;
constexpr float kSpotTurn = 40;
/// Every layout runs north through the finish line at the origin and south through the
/// checkpoint on the back straight, so the grid and the three volumes serve all of them.
constexpr Vec3 kFinishLine{0, 0, 0};
constexpr Vec3 kCheckpoint{-200, 0, 0};
constexpr Vec3 kPlayerGrid{0, 0, -10};

/// A rival's place on the grid: sideways from the centre line (to the right of travel) and
/// how far behind the finish line it starts.
struct GridSlot {
    float lane;
    float behind;
};
constexpr std::array<GridSlot, 3> kRivalGrid{{{4, 6}, {-4, 6}, {4, 18}}};

struct RaceLevel {
    const char* name;
    int laps;
    Rgb scenery;
    /// The corners of the lap in the order they are ridden (x, z); the first one lies on
    /// the start/finish straight before the grid.
    std::vector<Vec3> corners;
    /// Each rival's speed in metres per second; the count matches the rival table.
    std::vector<float> rivalSpeeds;
};

auto raceLevels() {
    auto at = [](float x, float z) { return Vec3{x, 0, z}; };
    auto levels = std::to_array<RaceLevel>({
        {"RaceLevel1",
         2,
         {0.2f, 0.45f, 0.2f},
         {at(0, -100), at(0, 100), at(-200, 100), at(-200, -100)},
         {16}},
        {"RaceLevel2",
         2,
         {0.35f, 0.4f, 0.5f},
         {at(0, -100), at(0, 200), at(150, 200), at(150, 400), at(-200, 400), at(-200, -100)},
         {18}},
        {"RaceLevel3",
         3,
         {0.4f, 0.45f, 0.55f},
         {at(0, -250), at(0, 100), at(-200, 100), at(-200, -50), at(-350, -50), at(-350, -250)},
         {19}},
        {"RaceLevel4",
         2,
         {0.75f, 0.65f, 0.35f},
         {at(0, -100), at(0, 150), at(100, 150), at(100, 300), at(-300, 300), at(-300, 150),
          at(-200, 150), at(-200, -100)},
         {17, 16}},
        {"RaceLevel5",
         3,
         {0.6f, 0.35f, 0.25f},
         {at(0, -300), at(0, 100), at(-100, 100), at(-100, 250), at(-200, 250), at(-200, -150),
          at(-400, -150), at(-400, -300)},
         {21, 20}},
        {"RaceLevel6",
         3,
         {0.3f, 0.35f, 0.45f},
         {at(0, -150), at(0, 300), at(250, 300), at(250, 500), at(-450, 500), at(-450, 100),
          at(-200, 100), at(-200, -150)},
         {14, 13, 12}},
    });
    static_assert(levels.size() == kLevelsPerMode, "one row a race level");
    return levels;
}

/// Unit direction from a to b in the ground plane.
Vec3 heading(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float len = d.length();
    return len > 0 ? d / len : Vec3{0, 0, 1};
}
/// The right-hand side of travel along d.
Vec3 rightOf(Vec3 d) {
    return {d.z, 0, -d.x};
}

/// The lap's corners moved sideways by `lane` metres, keeping each straight parallel to the
/// centre line (a mitred offset).
std::vector<Vec3> laneCorners(const std::vector<Vec3>& corners, float lane) {
    std::vector<Vec3> out;
    size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        Vec3 in = heading(corners[(i + n - 1) % n], corners[i]);
        Vec3 outDir = heading(corners[i], corners[(i + 1) % n]);
        Vec3 a = rightOf(in), b = rightOf(outDir);
        Vec3 sum = a + b;
        float scale = 1 + dot(a, b);
        out.push_back(scale > 1e-3f ? corners[i] + sum * (lane / scale) : corners[i] + a * lane);
    }
    return out;
}

/// A rival's closed path: from its grid slot round every corner of its lane and back.
std::vector<Vec3> rivalPath(const std::vector<Vec3>& corners, GridSlot slot) {
    std::vector<Vec3> lane = laneCorners(corners, slot.lane);
    std::vector<Vec3> path;
    path.push_back(kFinishLine + Vec3{slot.lane, 0, -slot.behind});
    for (size_t i = 1; i < lane.size(); ++i) path.push_back(lane[i]);
    path.push_back(lane[0]);
    return path;
}

/// The road of one lap: one box per straight, each long enough to close its corners.
void buildTrack(engine::World& w, GameObject level, const RaceLevel& def) {
    GameObject track = kit::node(w, "Track", level);
    size_t n = def.corners.size();
    for (size_t i = 0; i < n; ++i) {
        Vec3 a = def.corners[i];
        Vec3 b = def.corners[(i + 1) % n];
        Vec3 d = heading(a, b);
        float len = (b - a).length();
        GameObject road =
            kit::box(w, "Road" + std::to_string(i), track, (a + b) * 0.5f + Vec3{0, 0.01f, 0},
                     {kRoadWidth, 0.02f, len + kRoadWidth}, kRoad);
        kit::looks(road, "track");
        road.setEulerAngles({0, engine::headingOf(d), 0});
        GameObject kerb = kit::box(w, "Kerb" + std::to_string(i), track, b + Vec3{0, 0.03f, 0},
                                   {kRoadWidth + 1, 0.04f, kRoadWidth + 1}, kKerb);
        kerb.setEulerAngles({0, engine::headingOf(d), 0});
        kit::looks(kerb, "corner");
        // A barrier each side: the inside one stops short of the corner's road, the outside
        // one runs on to meet the next straight's, so every corner is closed.
        Vec3 before = heading(def.corners[(i + n - 1) % n], a);
        Vec3 after = heading(b, def.corners[(i + 2) % n]);
        for (float side : {1.0f, -1.0f}) {
            Vec3 across = rightOf(d) * side;
            bool innerAtStart = dot(before, across) < 0;  // the turn into this straight
            bool innerAtEnd = dot(after, across) > 0;
            float from = innerAtStart ? kBarrierOffset : -kBarrierOffset;
            float to = innerAtEnd ? len - kBarrierOffset : len + kBarrierOffset;
            GameObject barrier =
                kit::box(w, "Barrier" + std::to_string(i) + (side > 0 ? "R" : "L"), track,
                         a + d * ((from + to) / 2) + across * kBarrierOffset + Vec3{0, 0.6f, 0},
                         {0.6f, 1.2f, to - from + 0.6f}, kBarrier, true, true);
            barrier.setEulerAngles({0, engine::headingOf(d), 0});
            // A catch fence above it, unseen: a bike meets a wall, never the barrier's top.
            auto& fence = kit::node(w, "Fence", barrier).add<engine::Collider>();
            fence.size = {0.6f, 2.4f, to - from + 0.6f};
            fence.center = {0, 1.8f, 0};
        }
        // A corner board beyond the end of every straight that turns sharply, behind the
        // outside barrier and facing the rider, its chevrons pointing the way the track goes.
        Vec3 next = heading(b, def.corners[(i + 2) % n]);
        if (dot(d, next) < std::cos(engine::radians(60.0f))) {
            bool right = d.z * next.x - d.x * next.z > 0;
            GameObject board = kit::box(w, "CornerBoard" + std::to_string(i), track,
                                        b + d * (kBarrierOffset + 1.5f) + Vec3{0, 2.4f, 0},
                                        {9, 1.8f, 0.2f}, kKerb);
            board.setEulerAngles({0, engine::headingOf(d), 0});
            kit::looks(board, right ? "chevron_right" : "chevron_left");
        }
        // Scenery beside every straight, far enough out to clear the road.
        Vec3 side = rightOf(d) * 20;
        GameObject stand =
            kit::box(w, "Stand" + std::to_string(i), track, (a + b) * 0.5f + side + Vec3{0, 3, 0},
                     {8, 6, 8}, def.scenery, true, true);
        // Square, so turning it to face the road leaves its footprint as it was.
        stand.setEulerAngles({0, engine::headingOf(d), 0});
        kit::looks(stand, "stand");
    }
}

GameObject buildRival(engine::World& w, GameObject level, const std::string& name,
                      const std::vector<Vec3>& path, float speed, Rgb colour) {
    GameObject rival = kit::node(w, name, level, path.front());
    rival.setTag("Enemy");
    rival.setEulerAngles({0, engine::headingOf(heading(path[0], path[1])), 0});
    auto& collider = rival.add<engine::Collider>();
    collider.size = {0.8f, 1.2f, 2.1f};
    collider.center = {0, 0.6f, 0};
    // The path moves it; the physics only has to see where it is.
    rival.add<engine::RigidBody>().isKinematic = true;
    auto& follower = rival.add<engine::SplineFollower>();
    follower.path = path;
    follower.loop = true;
    follower.speed = speed;
    follower.enabled = false;
    kit::audio(rival, "rival_engine", false);
    kit::looks(kit::box(w, "Bike", rival, {0, 0.6f, 0}, {0.6f, 0.9f, 2.0f}, colour), "motorbike");
    kit::looks(kit::cylinder(w, "Rider", rival, {0, 1.4f, -0.1f}, {0.45f, 1.2f, 0.45f}, colour),
               "rider");
    return rival;
}

}  // namespace

void buildRaceMode(engine::World& w) {
    GameObject controllerObject = kit::node(w, "RaceController");
    auto& rc = controllerObject.add<RaceController>();

    // ---- The circuit's shared ground, start/finish line and checkpoint gantry ----
    GameObject circuit = kit::node(w, "Circuit");
    kit::looks(
        kit::box(w, "Ground", circuit, {-100, -0.5f, 100}, {1300, 1, 1300}, kGrass, true, true),
        "ground");
    kit::looks(kit::box(w, "StartLine", circuit, kFinishLine + Vec3{0, 0.03f, 0},
                        {kRoadWidth, 0.04f, 1.5f}, kLine),
               "startline");
    kit::looks(kit::box(w, "StartGantry", circuit, kFinishLine + Vec3{0, 6, 0},
                        {kRoadWidth + 4, 1, 1}, kLine),
               "gantry");
    kit::looks(kit::box(w, "CheckpointGantry", circuit, kCheckpoint + Vec3{0, 6, 0},
                        {kRoadWidth + 4, 1, 1}, {0.95f, 0.8f, 0.1f}),
               "gantry");

    // ---- The race levels and their rivals ----
    const auto defs = raceLevels();
    GameObject levelsRoot = kit::node(w, "RaceLevels");
    const std::array<Rgb, 3> rivalColours{
        {{0.1f, 0.6f, 0.9f}, {0.95f, 0.6f, 0.1f}, {0.6f, 0.2f, 0.8f}}};
    const auto rivalFields = std::to_array<std::vector<GameObject*>>({
        {&rc.lvl1enemy},
        {&rc.lvl2enemy1},
        {&rc.lvl3enemy1},
        {&rc.lvl4enemy1, &rc.lvl4enemy2},
        {&rc.lvl5enemy1, &rc.lvl5enemy2},
        {&rc.lvl6enemy1, &rc.lvl6enemy2, &rc.lvl6enemy3},
    });
    static_assert(rivalFields.size() == kLevelsPerMode, "one row of rivals a race level");
    for (size_t i = 0; i < defs.size(); ++i) {
        const RaceLevel& def = defs[i];
        Level_Attr record;
        record.LevelObject = kit::node(w, def.name, levelsRoot, {}, false);
        record.TotalLaps = def.laps;
        buildTrack(w, record.LevelObject, def);
        for (size_t k = 0; k < rivalFields[i].size(); ++k) {
            *rivalFields[i][k] = buildRival(w, record.LevelObject, "Rival" + std::to_string(k + 1),
                                            rivalPath(def.corners, kRivalGrid[k]),
                                            def.rivalSpeeds[k], rivalColours[k]);
        }
        rc.levels.push_back(record);
    }

    // ---- The lap volumes: the checkpoint armed, both finish lines disarmed ----
    GameObject holder = kit::node(w, "RaceTriggers");
    auto& triggers = holder.add<Race_Trigger>();
    // Across the whole width between the barriers, so no line past them misses a volume.
    const Vec3 across{2 * kBarrierOffset, 4, 2};
    triggers.trigger1 = kit::volume(w, "Checkpoint", holder, kCheckpoint + Vec3{0, 1, 0}, across);
    triggers.trigger1.add<racetrigger1>();
    triggers.trigger2 =
        kit::volume(w, "FinishLine", holder, kFinishLine + Vec3{0, 1, 0}, across, false);
    triggers.trigger2.add<LevelComplete>();
    triggers.trigger3 =
        kit::volume(w, "RivalFinishLine", holder, kFinishLine + Vec3{0, 1, 0}, across, false);
    triggers.trigger3.add<Enemylap>();

    // ---- The player's bike on the grid, its models, engine sounds, camera and rain ----
    GameObject bike = kit::rideableBike(w, kPlayerGrid);
    rc.Bikes = kit::bikeModels(w, bike, {0.6f, 0.9f, 2.0f});
    GameObject rider = kit::looks(kit::cylinder(w, "Rider", bike, {0, 1.4f, -0.1f},
                                                {0.45f, 1.2f, 0.45f}, {0.2f, 0.2f, 0.25f}),
                                  "rider");
    kit::rideBikes(bike, rc.Bikes, rider);
    kit::EngineSounds engine = kit::engineSounds(w, bike);
    rc.hightsound = engine.high;
    rc.lowsound = engine.low;
    rc.idlesound = engine.idle;
    GameObject camera = kit::node(w, "MainCamera", bike, {0, 3.5f, -7});
    camera.add<engine::Camera>();
    camera.setLocalRotation(engine::Quat::fromEuler({15, 0, 0}));
    // The rain falls around the rider wherever the bike goes.
    rc.rain = kit::looks(kit::node(w, "Rain", bike, {0, 0, 0}, false), "rain");
    kit::audio(rc.rain, "rain");

    // ---- Screen ----
    HudOptions screen;
    screen.controller = &rc;
    screen.race = true;
    screen.selectedKey = "RaceSelectedlevel";
    screen.completeTitle = "YOU WIN";
    screen.failedTitle = "YOU LOSE";
    Hud hud = buildHud(w, screen);
    rc.Laps = hud.laps;
    rc.TotalLaps = hud.totalLaps;
    rc.timecount = hud.countdown;
    rc.playerUI = hud.playerUI;
    kit::rideHints(w, hud.playerUI, bike, "FirstRideRace");
    rc.levelComplete = hud.levelComplete;
    rc.levelFailed = hud.levelFailed;

    // The guidance: round each layout's lap from the finish line.
    auto& guide = kit::courseGuide(w, hud.layer, bike);
    guide.lookahead = 20;
    for (size_t i = 0; i < defs.size(); ++i) {
        GuideCourse course{rc.levels[i].LevelObject, {kFinishLine}, {}, true, {}};
        for (size_t k = 1; k <= defs[i].corners.size(); ++k)
            course.points.push_back(defs[i].corners[k % defs[i].corners.size()]);
        guide.courses.push_back(course);
    }

    // The rescue net: along every straight of each layout, the way the race runs.
    kit::RescueNet net;
    for (size_t i = 0; i < defs.size(); ++i) {
        const std::vector<Vec3>& corners = defs[i].corners;
        // Clear of the corner behind, and far enough before the next one to turn into it
        // from rest.
        for (size_t k = 0; k < corners.size(); ++k) {
            Vec3 a = corners[k], b = corners[(k + 1) % corners.size()];
            Vec3 d = heading(a, b);
            float length = (b - a).length();
            if (length < kSpotClear + kSpotTurn) continue;
            kit::spotsAlong(net.spots, a + d * kSpotClear, b - d * kSpotTurn, 10, false,
                            rc.levels[i].LevelObject);
        }
    }
    net.floor = -5;
    net.areaMin = {-740, 0, -540};
    net.areaMax = {540, 0, 740};
    net.endPanels = {rc.levelComplete, rc.levelFailed};
    net.flash = hud.flash;
    kit::rescueNet(w, bike, std::move(net));
    kit::ghost(w, bike, hud.canvas);

    // The place read-out, over every layout's rivals (those of the level shown count).
    auto& place = kit::node(w, "RacePosition").add<RacePosition>();
    place.bike = bike;
    place.label = hud.position;
    for (const auto& fields : rivalFields)
        for (GameObject* rival : fields) place.rivals.push_back(*rival);
}

}  // namespace scenes
