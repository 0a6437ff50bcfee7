// The stunt scene: six courses of decks, ramps and gaps raised over the sea, each ending at a
// finish gate, the rider's bike with its models and alternative vehicles, and the screen's
// panels and controls.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/Activator.h"
#include "riding/Gravel.h"
#include "riding/Motorbike.h"
#include "scenes/BikeTable.h"
#include "scenes/Hud.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"
#include "stunt/BikeChange.h"
#include "stunt/Finish.h"
#include "stunt/LevelFailedTrigger.h"
#include "stunt/StuntController.h"
#include "stunt/StuntModetrigger1.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
using kit::Rgb;

namespace {

constexpr Rgb kDeck{0.55f, 0.52f, 0.48f};
constexpr Rgb kRamp{0.9f, 0.55f, 0.15f};
constexpr Rgb kPillar{0.4f, 0.4f, 0.42f};
constexpr Rgb kSea{0.08f, 0.28f, 0.55f};
constexpr Rgb kFinish{0.95f, 0.95f, 0.95f};
constexpr Rgb kGravel{0.78f, 0.7f, 0.52f};
/// The gravel trap before each finish gate, metres.
constexpr float kGravelTrap = 36;
/// The run-up a bike needs from rest to clear a jump at full throttle, metres.
constexpr float kRunUp = 36;
constexpr Rgb kPassenger{0.9f, 0.4f, 0.6f};

constexpr float kDeckWidth = 12;
constexpr float kDeckThickness = 1;
constexpr float kRampThickness = 0.5f;
/// The sea's surface: every deck stands above it, and falling in fails the level.
constexpr float kSeaLevel = -6;
/// The courses lie side by side, one lane each, all running along +z from z = 0.
constexpr float kLaneSpacing = 150;

/// One jump: a ramp leaving the deck under the rider, a gap (0 for a plain climb), and the
/// deck the rider lands on.
struct Jump {
    float rampLength;
    float rise;
    float gap;
    float landingTop;
    float landingLength;
};

struct StuntCourse {
    const char* name;
    float time;
    float startLength;
    std::vector<Jump> jumps;
};

/// A flat deck of a built course, in the course's own coordinates.
struct Deck {
    float z0, z1, top;
    float at(float fraction) const { return z0 + (z1 - z0) * fraction; }
};

struct BuiltCourse {
    GameObject root;
    GameObject spawn;
    std::vector<Deck> decks;
    float finishZ = 0;
};

GameObject deck(engine::World& w, GameObject root, const std::string& name, const Deck& d) {
    GameObject o = kit::box(w, name, root, {0, d.top - kDeckThickness / 2, (d.z0 + d.z1) / 2},
                            {kDeckWidth, kDeckThickness, d.z1 - d.z0}, kDeck, true, true);
    kit::looks(o, "deck");
    // Pillars down to the sea at both ends (drawn only; the rider never reaches them).
    float height = d.top - kDeckThickness - kSeaLevel;
    for (float z : {d.z0 + 2, d.z1 - 2}) {
        for (float x : {-kDeckWidth / 2 + 1, kDeckWidth / 2 - 1}) {
            kit::cylinder(w, name + "Pillar", root, {x, kSeaLevel + height / 2, z},
                          {1.2f, height, 1.2f}, kPillar);
        }
    }
    return o;
}

/// A ramp whose top surface climbs `rise` metres over `length` metres from (z0, top).
GameObject ramp(engine::World& w, GameObject root, const std::string& name, float z0, float top,
                float length, float rise) {
    float slope = std::atan2(rise, length);
    float span = std::sqrt(length * length + rise * rise);
    // The box's centre lies half its thickness below the middle of the riding surface.
    Vec3 centre{0, top + rise / 2 - std::cos(slope) * kRampThickness / 2,
                z0 + length / 2 + std::sin(slope) * kRampThickness / 2};
    GameObject o =
        kit::box(w, name, root, centre, {kDeckWidth, kRampThickness, span}, kRamp, true, true);
    o.setLocalRotation(engine::Quat::fromEuler({-slope * 180 / float(engine::kPi), 0, 0}));
    return kit::looks(o, "ramp");
}

BuiltCourse buildCourse(engine::World& w, GameObject parent, const StuntCourse& def, float laneX) {
    BuiltCourse c;
    c.root = kit::node(w, def.name, parent, {laneX, 0, 0}, false);
    Deck first{0, def.startLength, 0};
    c.decks.push_back(first);
    float z = first.z1;
    float top = first.top;
    for (size_t i = 0; i < def.jumps.size(); ++i) {
        const Jump& j = def.jumps[i];
        ramp(w, c.root, "Ramp" + std::to_string(i + 1), z, top, j.rampLength, j.rise);
        z += j.rampLength + j.gap;
        Deck landing{z, z + j.landingLength, j.landingTop};
        c.decks.push_back(landing);
        z = landing.z1;
        top = landing.top;
    }
    // The last deck ends in a gravel trap, flush with it, from some way before the finish
    // gate to the deck's end.
    const Deck& last = c.decks.back();
    const float finishZ = last.z1 - 8;
    const float trapStart = finishZ - 0.5f - std::min(kGravelTrap, last.z1 - last.z0 - 20);
    for (size_t i = 0; i < c.decks.size(); ++i) {
        Deck d = c.decks[i];
        if (i + 1 == c.decks.size()) d.z1 = trapStart;
        deck(w, c.root, "Deck" + std::to_string(i), d);
    }
    GameObject gravel = kit::box(
        w, "GravelTrap", c.root, {0, last.top - kDeckThickness / 2, (trapStart + last.z1) / 2},
        {kDeckWidth, kDeckThickness, last.z1 - trapStart}, kGravel, true, true);
    gravel.add<Gravel>();
    c.finishZ = finishZ;

    // The start pose faces along the course (+z).
    c.spawn = kit::node(w, "SpawnPoint", c.root, {0, first.top + 1, 6});

    // The sea under the whole course: a fall from any deck, ramp or gap ends in it.
    float length = z + 40;
    Vec3 seaCentre{0, kSeaLevel - 3, z / 2};
    kit::looks(kit::box(w, "Sea", c.root, {0, kSeaLevel - 0.05f, z / 2}, {80, 0.1f, length}, kSea),
               "sea");
    kit::volume(w, "Water", c.root, seaCentre, {80, 6, length}).add<LevelFailedTrigger>();

    // The finish gate stands across the last deck, 8 m before its end, behind the gravel trap
    // that slows a bike ridden in flat out to a crawl, so it meets the gate once and stays.
    GameObject finish = kit::box(w, "Finish", c.root, {0, last.top + 2.5f, finishZ},
                                 {kDeckWidth, 5, 1}, kFinish, true, true);
    kit::looks(finish, "finish");
    // The sparks the client throws up while the effect is on.
    GameObject effect =
        kit::looks(kit::node(w, "FinishEffect", finish, {0, 3.5f, 0}, false), "sparks");
    finish.add<Finish>().particleeffect = effect;
    return c;
}

/// A trigger volume standing on a deck of course `c`, hung at the scene's root so that it is
/// armed whichever course is played: the swap and pick-up rules speak of their volumes in
/// every stunt level, and a course the rider is not on never reaches them anyway. Only its
/// marker belongs to the course, so it is drawn with that course alone.
GameObject alwaysArmedZone(engine::World& w, const BuiltCourse& c, const std::string& name,
                           const Deck& d, float fraction, Vec3 size) {
    Vec3 local{0, d.top + size.y / 2, d.at(fraction)};
    GameObject zone = kit::node(w, name, {}, c.root.position() + local);
    auto& collider = zone.add<engine::Collider>();
    collider.isTrigger = true;
    collider.size = size;
    (void)kit::node(w, name + "Marker", c.root, local);
    return zone;
}

/// A vehicle: the client draws the named model (wheels, fork, body) in its colour.
GameObject vehicle(engine::World& w, const std::string& name, GameObject parent, Vec3 body,
                   Rgb color, const char* model) {
    // Drawn about its middle, its wheels on the ground the chassis stands on.
    GameObject v = kit::node(w, name, parent, {0, 0.6f, 0}, false);
    kit::looks(kit::box(w, name + "Body", v, {0, 0.1f, 0}, body, color), model);
    return v;
}

/// The swap vehicles' handling and wheels: a sure-footed quad, a heavy-wheeled monster
/// truck that crawls over anything, and a nimble little scooter. Gauge fractions as the
/// bike selection's records have them.
void rideSwapVehicles(GameObject bike, const StuntController& sc) {
    Motorbike* ride = bike.get<Motorbike>().get();
    if (!ride) return;
    struct Swap {
        GameObject model;
        float speed, handling, grip, brake, lean, sag;
        std::vector<Wheel> wheels;
    };
    const float h = kit::kMountHeight;
    const std::array<Swap, 3> swaps{{
        {sc.bike1, 0.45f, 0.55f, 0.85f, 0.6f, 0, 0.15f,
         layouts::fourWheeler(1.0f, 1.3f, 0.3f, h, 0.15f, false)},
        {sc.bike2, 0.4f, 0.35f, 0.95f, 0.5f, 0, 0.22f,
         layouts::fourWheeler(1.6f, 2.0f, 0.55f, h, 0.22f, true)},
        {sc.bike3, 0.3f, 0.8f, 0.5f, 0.45f, 1, 0.15f, layouts::twoWheeler(1.1f, 0.22f, h, 0.15f)},
    }};
    for (const Swap& s : swaps) {
        Vehicle v;
        v.model = s.model;
        v.speed = s.speed;
        v.handling = s.handling;
        v.grip = s.grip;
        v.brake = s.brake;
        v.lean = s.lean;
        v.sag = s.sag;
        v.wheels = s.wheels;
        ride->vehicles.push_back(v);
    }
}

}  // namespace

void buildStuntMode(engine::World& w) {
    GameObject controllerObject = kit::node(w, "StuntController");
    auto& sc = controllerObject.add<StuntController>();

    // ---- The rider's bike, its models, the alternative vehicles and engine sounds ----
    GameObject bike = kit::rideableBike(w);
    sc.playerBike = bike;
    for (size_t i = 0; i < bikes::kBikes.size(); ++i)
        sc.Bikes.push_back(vehicle(w, "Bike" + std::to_string(i), bike, {0.5f, 0.7f, 1.9f},
                                   bikes::kBikes[i].colour, bikes::kBikes[i].model));
    sc.bike1 = vehicle(w, "Quad", bike, {1.2f, 0.8f, 1.9f}, {0.2f, 0.6f, 0.2f}, "quad");
    sc.bike2 = vehicle(w, "MonsterTruck", bike, {1.8f, 1.2f, 2.6f}, {0.6f, 0.1f, 0.6f}, "truck");
    sc.bike3 = vehicle(w, "Scooter", bike, {0.45f, 0.6f, 1.5f}, {0.95f, 0.8f, 0.2f}, "scooter");

    sc.player = kit::node(w, "Rider", bike, {0, 1.5f, -0.1f});
    sc.biker = kit::looks(
        kit::cylinder(w, "RiderRiding", sc.player, {}, {0.45f, 1.2f, 0.45f}, {0.2f, 0.2f, 0.25f}),
        "rider");
    sc.bikermodel = kit::looks(kit::cylinder(w, "RiderCheering", sc.player, {0, 0.2f, 0},
                                             {0.45f, 1.6f, 0.45f}, {0.95f, 0.75f, 0.1f}, false),
                               "rider_cheering");
    sc.sitting1 = kit::looks(kit::cylinder(w, "SittingPassenger", bike, {0, 1.5f, -0.7f},
                                           {0.45f, 1.1f, 0.45f}, kPassenger, false),
                             "passenger");
    kit::rideBikes(bike, sc.Bikes, sc.player);
    rideSwapVehicles(bike, sc);  // after the bikes: a swapped-in vehicle is the one ridden
    kit::EngineSounds engine = kit::engineSounds(w, bike);
    sc.hightsound = engine.high;
    sc.lowsound = engine.low;
    sc.idlesound = engine.idle;
    GameObject camera = kit::node(w, "MainCamera", bike, {0, 4.6f, -9});
    camera.add<engine::Camera>();
    camera.setLocalRotation(engine::Quat::fromEuler({15, 0, 0}));

    // ---- The six courses ----
    const auto courses = std::to_array<StuntCourse>({
        {"StuntLevel1", 90, 60, {{12, 2, 12, 0, 70}, {14, 3, 18, 0, 80}}},
        {"StuntLevel2", 120, 80, {{12, 2.5f, 14, 0, 120}, {15, 3, 20, 1, 140}}},
        {"StuntLevel3", 100, 50, {{10, 2, 10, 0, 40}, {10, 2.5f, 14, 0, 40}, {12, 3, 18, 0, 60}}},
        {"StuntLevel4", 150, 70, {{12, 2.5f, 14, 0, 150}, {14, 3, 18, 0, 90}}},
        {"StuntLevel5", 120, 50, {{20, 4, 0, 4, 40}, {12, 2, 16, 2, 50}, {16, 4, 22, 0, 70}}},
        {"StuntLevel6",
         180,
         60,
         {{12, 2, 12, 0, 50}, {14, 3, 18, 0, 50}, {20, 5, 26, 0, 60}, {14, 3, 18, 0, 80}}},
    });
    static_assert(courses.size() == kLevelsPerMode, "one course a stunt level");
    GameObject coursesRoot = kit::node(w, "StuntLevels");
    std::vector<BuiltCourse> built;
    for (size_t i = 0; i < courses.size(); ++i) {
        built.push_back(buildCourse(w, coursesRoot, courses[i], kLaneSpacing * float(i)));
        Level_Att record;
        record.LevelObject = built.back().root;
        record.spawnpoints = built.back().spawn;
        record.time = courses[i].time;
        sc.levels.push_back(record);
    }

    // Level index 1 swaps vehicles along its course: selected bike, then the truck, the scooter
    // and the quad; the last volume (selected bike to quad) then changes nothing.
    {
        const BuiltCourse& c = built[1];
        Vec3 across{kDeckWidth, 4, 4};
        alwaysArmedZone(w, c, "BikeChange2", c.decks[0], 0.7f, across).add<bikechange2>();
        alwaysArmedZone(w, c, "BikeChange3", c.decks[1], 0.5f, across).add<bikechange3>();
        alwaysArmedZone(w, c, "BikeChange4", c.decks[2], 0.2f, across).add<bikechange4>();
        alwaysArmedZone(w, c, "BikeChange", c.decks[2], 0.7f, across).add<bikechange>();
    }

    GameObject pickupZone;
    // Level index 3 carries a passenger from the pick-up point on its long deck to the finish;
    // the gate before the finish opens once she is seated.
    {
        const BuiltCourse& c = built[3];
        const Deck& pickupDeck = c.decks[1];
        // Armed with its course alone: on any other course the zone would only fill the bar
        // and leave it on screen.
        pickupZone = alwaysArmedZone(w, c, "PickupZone", pickupDeck, 0.5f, {10, 4, 10});
        pickupZone.add<StuntModetrigger1>();
        // Drawn with its course alone: the beacon stands on the course's marker.
        kit::beacon(c.root.find("PickupZoneMarker"), {1.0f, 0.8f, 0.15f}, {10, 4, 10});
        sc.stand1 = kit::figure(w, "WaitingPassenger", c.root,
                                {4.5f, pickupDeck.top + 0.9f, pickupDeck.at(0.5f) + 3}, kPassenger,
                                {"Walking"});
        GameObject gateFrame =
            kit::node(w, "Gate", c.root, {0, pickupDeck.top, pickupDeck.z1 - 20});
        kit::box(w, "GatePostLeft", gateFrame, {-kDeckWidth / 2 + 0.3f, 2, 0}, {0.6f, 4, 0.6f},
                 kPillar);
        kit::box(w, "GatePostRight", gateFrame, {kDeckWidth / 2 - 0.3f, 2, 0}, {0.6f, 4, 0.6f},
                 kPillar);
        GameObject bar = kit::box(w, "GateBar", gateFrame, {0, 3.6f, 0},
                                  {kDeckWidth - 1.2f, 0.4f, 0.3f}, {0.9f, 0.1f, 0.1f});
        engine::Animator& opening = kit::animator(bar, {});
        opening.enabled = false;
        sc.gate = opening;
        const Deck& last = c.decks.back();
        sc.dropplayer = kit::figure(w, "PassengerAtFinish", c.root,
                                    {4.5f, last.top + 0.9f, last.z1 - 12}, kPassenger, {}, false);
    }

    // ---- Screen ----
    HudOptions screen;
    screen.controller = &sc;
    screen.lean = true;
    screen.selectedKey = "StuntSelectedlevel";
    Hud hud = buildHud(w, screen);
    sc.playerUI = hud.playerUI;
    kit::rideHints(w, hud.playerUI, bike, "FirstRideStunt", true);
    sc.timerTxT = hud.timer;
    sc.levelComplete = hud.levelComplete;
    sc.levelFailed = hud.levelFailed;
    sc.Slider1 = hud.pickupBar;
    sc.Slider = hud.progress;

    // The guidance: each course runs straight along its lane to the finish; course 3 stops
    // at its passenger on the way.
    auto& guide = kit::courseGuide(w, hud.layer, bike);
    guide.lookahead = 20;
    for (size_t i = 0; i < built.size(); ++i) {
        Vec3 lane = built[i].root.position();
        GuideCourse course;
        course.LevelObject = built[i].root;
        course.points = {lane, lane + Vec3{0, 0, built[i].decks.back().z1}};
        if (i == 3) course.targets.push_back({pickupZone, true, "Pick up the passenger"});
        guide.courses.push_back(course);
    }
    // The rescue net: on each deck, every 12 m from its start to a full run-up before the next
    // ramp (on the last, to the gravel before the gate). The sea under every course stays the
    // way to fail.
    kit::RescueNet net;
    for (const BuiltCourse& c : built) {
        Vec3 lane = c.root.position();
        for (size_t d = 0; d < c.decks.size(); ++d) {
            const Deck& deck = c.decks[d];
            bool last = d + 1 == c.decks.size();
            float from = deck.z0 + (d == 0 ? 6 : 4);
            float to = last ? c.finishZ - kGravelTrap - 2 : deck.z1 - kRunUp;
            to = std::max(from, to);
            kit::spotsAlong(net.spots, lane + Vec3{0, deck.top, from},
                            lane + Vec3{0, deck.top, to + 1e-3f}, 12, false, c.root);
        }
    }
    net.floor = -30;
    net.endPanels = {sc.levelComplete, sc.levelFailed};
    net.flash = hud.flash;
    kit::rescueNet(w, bike, std::move(net));
    kit::ghost(w, bike, hud.canvas);

    // Full after two seconds in the zone (100 physics steps).
    sc.value = 2;
    sc.img = hud.fade;
}

}  // namespace scenes
