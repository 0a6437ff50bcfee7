#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "guide/CourseGuide.h"
#include "platform/World.h"
#include "riding/Motorbike.h"

/// Small builders for scene content: world-space props and trigger volumes, and screen
/// space UI laid out in fractions of the screen (x, y from the bottom left, w, h).
namespace kit {

using engine::GameObject;
using engine::Vec3;
using engine::World;

struct Rgb {
    float r, g, b;
};
struct Rect {
    float x, y, w, h;
};

GameObject node(World& w, std::string name, GameObject parent = {}, Vec3 position = {},
                bool active = true);
/// A solid prop drawn as a box (no collider unless asked).
GameObject box(World& w, std::string name, GameObject parent, Vec3 position, Vec3 size, Rgb color,
               bool active = true, bool solid = false);
GameObject cylinder(World& w, std::string name, GameObject parent, Vec3 position, Vec3 size,
                    Rgb color, bool active = true);
/// A trigger volume of the given size; rule volumes are not drawn.
GameObject volume(World& w, std::string name, GameObject parent, Vec3 position, Vec3 size,
                  bool active = true);
/// Names the model the window client draws for `o` in place of its plain shape (see the
/// client's model kinds: "motorbike", "building", "ramp", ...); gives `o` a Visual if it has
/// none. Returns `o`.
GameObject looks(GameObject o, std::string model);
/// Marks a mission volume with a column of light, shown while the object is active; its
/// extent is the volume's collider, or `size` for a marker that stands in for a volume.
GameObject beacon(GameObject volume, Rgb color, Vec3 size = {});
/// A person: a standing figure with an animator offering the given boolean parameters.
GameObject figure(World& w, std::string name, GameObject parent, Vec3 position, Rgb color,
                  std::initializer_list<const char*> params, bool active = true);

/// A UI rectangle anchored on its parent, in dp (see engine::UiPlace): `{At::TopRight, 8, 58,
/// 56, 48}` hangs a 56x48 rectangle 8 dp from the right and 58 dp from the top.
using At = engine::UiPlace::Anchor;
struct Place {
    At at = At::Center;
    float x = 0, y = 0, w = 0, h = 0;
    bool fill = false;
    /// Kept clear of the ad placements, shrunk to fit beside them where the screen is short
    /// of room (see engine::UiPlace::clearOfAds).
    bool clearOfAds = false;
};
/// The same place, kept clear of the ad placements.
constexpr Place besideAds(Place p) {
    p.clearOfAds = true;
    return p;
}
/// Stretched over the parent less an inset (on the canvas: over the whole screen).
inline Place fill(float insetX = 0, float insetY = 0) {
    return {At::Center, insetX, insetY, 0, 0, true};
}

/// The screen-space root every UI element hangs under.
GameObject canvas(World& w, std::string name = "Canvas");
GameObject panel(World& w, std::string name, GameObject parent, Rect rect, Rgb color,
                 bool active = true, float alpha = 0.85f);
engine::TextLabel& label(World& w, std::string name, GameObject parent, Rect rect, std::string text,
                         float fontSize = 32);
/// A button with a caption, bound to an operation of a behaviour.
engine::Button& button(World& w, std::string name, GameObject parent, Rect rect,
                       std::string caption, engine::Behaviour& target, std::string op,
                       std::vector<engine::Arg> args = {}, bool active = true);
engine::Slider& slider(World& w, std::string name, GameObject parent, Rect rect, float min,
                       float max, float value, bool active = true);
engine::Image& image(World& w, std::string name, GameObject parent, Rect rect, Rgb color,
                     bool active = true);
// The same, anchored; font sizes in dp.
GameObject panel(World& w, std::string name, GameObject parent, Place place, Rgb color,
                 bool active = true, float alpha = 0.85f);
/// A panel that, while open, is drawn above the rest of the screen and takes every touch.
GameObject modal(World& w, std::string name, GameObject parent, Place place, Rgb color,
                 bool active = false, float alpha = 0.92f);
engine::TextLabel& label(World& w, std::string name, GameObject parent, Place place,
                         std::string text, float fontSize = 20);
engine::Button& button(World& w, std::string name, GameObject parent, Place place,
                       std::string caption, engine::Behaviour& target, std::string op,
                       std::vector<engine::Arg> args = {}, bool active = true);
engine::Slider& slider(World& w, std::string name, GameObject parent, Place place, float min,
                       float max, float value, bool active = true);
engine::Image& image(World& w, std::string name, GameObject parent, Place place, Rgb color,
                     bool active = true);
engine::AudioSource& audio(GameObject object, std::string clip, bool enabled = true);
engine::Animator& animator(GameObject object, std::initializer_list<const char*> params);
/// The HUD's guidance under `hud`: "GuideArrow", "GuideDistance", "GuideStop" and
/// "Speedometer", driven by a CourseGuide that follows `bike`; the scene fills its courses.
CourseGuide& courseGuide(World& w, GameObject hud, GameObject bike);
/// A line of help for a stuck or new rider under `playerUI` (shown with the controls, clear
/// of them), about `bike`; `firstRideKey` remembers the mode's first ride.
void rideHints(World& w, GameObject playerUI, GameObject bike, const char* firstRideKey,
               bool leans = false);
/// The on-screen riding controls under `playerUI`: "Accelerate", "Brake", "Left", "Right"
/// and, with `lean`, "LeanForward" and "LeanBack"; each holds its input axis while pressed.
void ridingControls(World& w, GameObject playerUI, bool lean = false);
/// How high the rideable chassis's centre of mass stands over the ground its wheels rest on.
inline constexpr float kMountHeight = 0.75f;
/// The player's rideable bike: tagged "Player", a non-kinematic rigid body (180 kg), its
/// chassis collider and the riding model. Its origin is where its wheels stand.
GameObject rideableBike(World& w, Vec3 position = {});
/// The selectable bikes' models on the chassis, each ridden with its selection record's
/// handling (by bike index), and the rider's figure that a crash throws off.
void rideBikes(GameObject bike, const std::vector<GameObject>& models, GameObject rider);
/// One model a selectable bike (in the bike table's order, its colour and look), inactive
/// children "Bike0", "Bike1", … of `bike`, each a box of `size` standing on the chassis.
std::vector<GameObject> bikeModels(World& w, GameObject bike, Vec3 size);
/// The three engine sounds (high, low, idle) as active children of the bike.
struct EngineSounds {
    GameObject high, low, idle;
};
EngineSounds engineSounds(World& w, GameObject bike);
/// Recovery spots every `step` metres from `a` to `b` (both ends), facing from a to b, and
/// with `bothWays` also facing back; they count while `level` (if given) is active.
void spotsAlong(std::vector<RecoverySpot>& out, Vec3 a, Vec3 b, float step, bool bothWays,
                GameObject level = {});
/// Drops the spots lying within `margin` metres of any trigger volume of the world, active or
/// not, so that a bike set back there is never taken in by a rule's volume.
void dropSpotsInVolumes(World& w, std::vector<RecoverySpot>& spots, float margin);
/// The bike's rescue net: where it may be set back, the floor and area it must not leave,
/// the level's end panels (no rescue once one shows) and the flash it shows.
struct RescueNet {
    std::vector<RecoverySpot> spots;
    float floor = -1e9f;
    Vec3 areaMin{1, 0, 1}, areaMax{-1, 0, -1};
    std::vector<GameObject> endPanels;
    GameObject flash;
};
void rescueNet(World& w, GameObject bike, RescueNet net);
/// The ghost of the level's kept ride beside `bike` (after its vehicles are set): "Ghost", a
/// root tagged "Ghost" holding translucent copies of the looks of the bike's vehicles and
/// nothing solid, and the delta label "GhostDelta" under `hud`.
void ghost(World& w, GameObject bike, GameObject hud);
void bind(engine::Button& button, engine::Behaviour& target, std::string op,
          std::vector<engine::Arg> args = {});
void bind(engine::Slider& slider, engine::Behaviour& target, std::string op);

}  // namespace kit
