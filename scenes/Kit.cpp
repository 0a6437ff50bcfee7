/*
 * Builds scene objects in code: the helpers create GameObjects in a World, attach components and
 * hand back the object or component for the caller to adjust and wire. The screen widgets come in
 * pairs, one taking a Rect and one a Place, and both of a pair end in the same template above
 * uiObject. Setting up a bike has an order: rideableBike adds the Motorbike, bikeModels makes the
 * models, rideBikes turns them into the Motorbike's vehicles, and only then can ghost copy those.
 * rescueNet needs the Motorbike too, and the level's trigger volumes already in the world.
 */
#include "scenes/Kit.h"

#include <algorithm>
#include <cmath>

#include "guide/RideHints.h"
#include "platform/Control.h"
#include "ride/Ghost.h"
#include "riding/Motorbike.h"
#include "scenes/BikeTable.h"

namespace kit {

using namespace engine;

namespace {
void paint(float (&c)[4], Rgb rgb, float a) {
    c[0] = rgb.r;
    c[1] = rgb.g;
    c[2] = rgb.b;
    c[3] = a;
}
// Leaves v.place alone, so place.set keeps its default and the element is laid out by its rect.
// The overload below does the reverse, which is how one Visual carries either kind of placement.
void place(Visual& v, Rect r) {
    v.shape = Visual::Shape::Rect;
    v.rect[0] = r.x;
    v.rect[1] = r.y;
    v.rect[2] = r.w;
    v.rect[3] = r.h;
}
void place(Visual& v, Place p) {
    v.shape = Visual::Shape::Rect;
    v.place.set = true;
    v.place.anchor = p.at;
    v.place.x = p.x;
    v.place.y = p.y;
    v.place.w = p.w;
    v.place.h = p.h;
    v.place.fill = p.fill;
    v.place.clearOfAds = p.clearOfAds;
}

/// Builds a UI element on either kind of placement.
template <class P>
GameObject uiObject(World& w, std::string name, GameObject parent, P where, Rgb color, float alpha,
                    bool active) {
    // The Visual goes on here, first, so callers can fetch it from the finished object without a
    // check, as modal does to set its role and ridingControls to set its icon.
    GameObject o = w.createObject(std::move(name), parent, active);
    auto& v = o.add<Visual>();
    place(v, where);
    paint(v.color, color, alpha);
    return o;
}

// The label's Visual gets alpha 0, so it only carries the placement and no box shows behind the
// text. A caller who wants a card there raises the Visual's colour afterwards, as the countdown in
// the HUD does; the text has a colour of its own on the TextLabel. Labels start active, so a
// hidden one has to be switched off after it is made.
template <class P>
TextLabel& labelAt(World& w, std::string name, GameObject parent, P where, std::string text,
                   float fontSize) {
    GameObject o = uiObject(w, std::move(name), parent, where, {0, 0, 0}, 0, true);
    auto& t = o.add<TextLabel>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    return t;
}

// The name is copied into uiObject, not moved, because the caption's object is named from it:
// "Pause" gets a child called "PauseText". An empty caption makes no child at all. The first click
// handler is bound here; further ones can be added with bind on the returned button.
template <class P>
Button& buttonAt(World& w, std::string name, GameObject parent, P where, P captionWhere,
                 float fontSize, std::string caption, Behaviour& target, std::string op,
                 std::vector<Arg> args, bool active) {
    GameObject o = uiObject(w, name, parent, where, {0.15f, 0.35f, 0.75f}, 0.95f, active);
    auto& b = o.add<Button>();
    bind(b, target, std::move(op), std::move(args));
    if (!caption.empty()) labelAt(w, name + "Text", o, captionWhere, std::move(caption), fontSize);
    return b;
}

template <class P>
Slider& sliderAt(World& w, std::string name, GameObject parent, P where, float min, float max,
                 float value, bool active) {
    GameObject o = uiObject(w, std::move(name), parent, where, {0.9f, 0.8f, 0.1f}, 0.9f, active);
    auto& s = o.add<Slider>();
    // The range goes in before the value, so the value is set against its final bounds. Handlers
    // can only be bound to the slider once it has been returned, so none expects a call for this
    // starting value.
    s.setRange(min, max);
    s.setValueWithoutNotify(value);
    return s;
}

// The colour is written twice, to the Visual and to the Image, as two separate copies. Later
// changes to the returned Image's colour, such as the HUD flash's alpha, do not reach the Visual's
// copy.
template <class P>
Image& imageAt(World& w, std::string name, GameObject parent, P where, Rgb color, bool active) {
    GameObject o = uiObject(w, std::move(name), parent, where, color, 1, active);
    auto& i = o.add<Image>();
    paint(i.color, color, 1);
    return i;
}

}  // namespace

GameObject node(World& w, std::string name, GameObject parent, Vec3 position, bool active) {
    GameObject o = w.createObject(std::move(name), parent, active);
    // The position is relative to the parent, so a node under the bike moves with it; without a
    // parent it is a place in the world.
    o.setLocalPosition(position);
    return o;
}

GameObject box(World& w, std::string name, GameObject parent, Vec3 position, Vec3 size, Rgb color,
               bool active, bool solid) {
    GameObject o = node(w, std::move(name), parent, position, active);
    auto& v = o.add<Visual>();
    v.shape = Visual::Shape::Box;
    v.size = size;
    paint(v.color, color, 1);
    // Only a solid box gets a Collider, and it takes the same size as the Visual so that what is
    // seen and what is hit agree. The size is copied, so changing one later leaves the other
    // behind.
    if (solid) {
        auto& c = o.add<Collider>();
        c.size = size;
    }
    return o;
}

GameObject cylinder(World& w, std::string name, GameObject parent, Vec3 position, Vec3 size,
                    Rgb color, bool active) {
    GameObject o = node(w, std::move(name), parent, position, active);
    auto& v = o.add<Visual>();
    v.shape = Visual::Shape::Cylinder;
    v.size = size;
    paint(v.color, color, 1);
    return o;
}

// A trigger with no Visual, so nothing of it shows until beacon gives it a look. Being a trigger
// also makes it count in dropSpotsInVolumes, which removes the recovery spots in and around it.
GameObject volume(World& w, std::string name, GameObject parent, Vec3 position, Vec3 size,
                  bool active) {
    GameObject o = node(w, std::move(name), parent, position, active);
    auto& c = o.add<Collider>();
    c.isTrigger = true;
    c.size = size;
    return o;
}

GameObject looks(GameObject o, std::string model) {
    // An existing Visual is reused and only its model name changes, so the shape, size and colour
    // given by box or cylinder stay. An object without one gets a fresh Visual with default
    // values.
    auto v = o.get<Visual>();
    Visual& visual = v ? *v : o.add<Visual>();
    visual.model = std::move(model);
    return o;
}

GameObject beacon(GameObject volume, Rgb color, Vec3 size) {
    auto& v = volume.add<Visual>();
    auto c = volume.get<Collider>();
    // The collider's size wins, so the marker matches the zone that triggers; the size argument
    // counts only for an object without a Collider. A Visual is added without looking for one, so
    // this is meant for a bare volume, not for a box or cylinder.
    v.size = c ? c->size : size;
    paint(v.color, color, 1);
    v.model = "beacon";
    return volume;
}

GameObject figure(World& w, std::string name, GameObject parent, Vec3 position, Rgb color,
                  std::initializer_list<const char*> params, bool active) {
    GameObject o =
        cylinder(w, std::move(name), parent, position, {0.5f, 1.8f, 0.5f}, color, active);
    // Finds the Visual that cylinder just added and names its model, which keeps the 0.5 by 1.8 by
    // 0.5 size and the colour.
    looks(o, "person");
    animator(o, params);
    return o;
}

GameObject canvas(World& w, std::string name) {
    GameObject o = w.createObject(std::move(name));
    auto& v = o.add<Visual>();
    place(v, {0, 0, 1, 1});
    // The root covers the whole rect but is fully transparent, so it parents the widgets without
    // tinting the scene behind them.
    v.color[3] = 0;
    return o;
}

GameObject panel(World& w, std::string name, GameObject parent, Rect rect, Rgb color, bool active,
                 float alpha) {
    return uiObject(w, std::move(name), parent, rect, color, alpha, active);
}

GameObject panel(World& w, std::string name, GameObject parent, Place where, Rgb color, bool active,
                 float alpha) {
    return uiObject(w, std::move(name), parent, where, color, alpha, active);
}

// A panel whose Visual has the Modal role. It takes only a Place, so there is no Rect form of it.
GameObject modal(World& w, std::string name, GameObject parent, Place where, Rgb color, bool active,
                 float alpha) {
    GameObject o = uiObject(w, std::move(name), parent, where, color, alpha, active);
    o.get<Visual>()->role = UiRole::Modal;
    return o;
}

TextLabel& label(World& w, std::string name, GameObject parent, Rect rect, std::string text,
                 float fontSize) {
    return labelAt(w, std::move(name), parent, rect, std::move(text), fontSize);
}

TextLabel& label(World& w, std::string name, GameObject parent, Place where, std::string text,
                 float fontSize) {
    return labelAt(w, std::move(name), parent, where, std::move(text), fontSize);
}

// Here the caption gets the button's own rect, although it is the button's child. The Place form
// below instead gives it fill(4, 2), an inset within the button, and a smaller font, 20 against
// 32.
Button& button(World& w, std::string name, GameObject parent, Rect rect, std::string caption,
               Behaviour& target, std::string op, std::vector<Arg> args, bool active) {
    return buttonAt(w, std::move(name), parent, rect, rect, 32, std::move(caption), target,
                    std::move(op), std::move(args), active);
}

Button& button(World& w, std::string name, GameObject parent, Place where, std::string caption,
               Behaviour& target, std::string op, std::vector<Arg> args, bool active) {
    return buttonAt(w, std::move(name), parent, where, fill(4, 2), 20, std::move(caption), target,
                    std::move(op), std::move(args), active);
}

Slider& slider(World& w, std::string name, GameObject parent, Rect rect, float min, float max,
               float value, bool active) {
    return sliderAt(w, std::move(name), parent, rect, min, max, value, active);
}

Slider& slider(World& w, std::string name, GameObject parent, Place where, float min, float max,
               float value, bool active) {
    return sliderAt(w, std::move(name), parent, where, min, max, value, active);
}

Image& image(World& w, std::string name, GameObject parent, Rect rect, Rgb color, bool active) {
    return imageAt(w, std::move(name), parent, rect, color, active);
}

Image& image(World& w, std::string name, GameObject parent, Place where, Rgb color, bool active) {
    return imageAt(w, std::move(name), parent, where, color, active);
}

// Adds a new source on each call and returns it, so settings not taken as arguments are changed by
// the caller, as the HUD does to stop the countdown clip from looping.
AudioSource& audio(GameObject object, std::string clip, bool enabled) {
    auto& a = object.add<AudioSource>();
    a.clip = std::move(clip);
    a.enabled = enabled;
    return a;
}

Animator& animator(GameObject object, std::initializer_list<const char*> params) {
    auto& a = object.add<Animator>();
    // Each name is declared as a bool parameter, so code that sets one later should use a name
    // from this list.
    for (const char* p : params) a.declareBool(p);
    return a;
}

// Puts the CourseGuide on an object of its own and its read-outs under `hud`, then stores
// references to them in the guide. Hiding `hud` therefore hides the read-outs without switching
// off the object the guide runs on.
CourseGuide& courseGuide(World& w, GameObject hud, GameObject bike) {
    auto& guide = node(w, "Guide").add<CourseGuide>();
    guide.bike = bike;
    // Under the timer: a thumb-wide arrow with the distance beside it and the turn prompt
    // under that, the stop sign left of the arrow and what to do there below (the pick-up bar
    // below them); the speed at the bottom between the thumbs' controls.
    auto& arrow = image(w, "GuideArrow", hud, {At::Top, -70, 52, 60, 60}, {0.98f, 0.86f, 0.08f});
    arrow.gameObject().get<Visual>()->icon = "arrow";
    guide.arrow = arrow.gameObject();
    // Each label is checked for room with the widest text it is given.
    guide.distance = label(w, "GuideDistance", hud, {At::Top, 20, 54, 110, 30}, "", 20);
    guide.distance->widest = "8888 m";
    guide.prompt = label(w, "GuidePrompt", hud, {At::Top, 20, 84, 170, 24}, "", 17);
    guide.prompt->widest = "Stop in the light";
    guide.stopSign =
        image(w, "GuideStop", hud, {At::Top, -136, 60, 44, 44}, {0.85f, 0.1f, 0.1f}, false)
            .gameObject();
    guide.stopSign.get<Visual>()->icon = "stop";
    // Between the thumbs' controls at the smallest screen (the stunt's lean controls too).
    auto& warning = label(w, "GuideWarning", hud, {At::Center, 0, 40, 164, 34}, "SLOW DOWN", 26);
    warning.color[0] = 1;
    warning.color[1] = 0.35f;
    warning.color[2] = 0.2f;
    guide.warning = warning.gameObject();
    // label always makes an active object, so the warning has to be switched off here or it would
    // show from the first frame.
    guide.warning.setActive(false);
    // Clear of the phone button at the left and the lean controls at the right.
    guide.mission = label(w, "GuideMission", hud, {At::Top, 0, 112, 340, 22}, "", 16);
    guide.speedometer = label(w, "Speedometer", hud, {At::Bottom, 0, 12, 130, 36}, "0 km/h", 22);
    guide.speedometer->widest = "888 km/h";
    guide.airTime = label(w, "AirTime", hud, {At::Center, 0, -70, 160, 32}, "", 22);
    guide.airTime->widest = "AIR 88.88 s";
    // Switches off the label component and leaves its object active, unlike the warning above, so
    // whoever shows the air time must enable the component and not the object.
    guide.airTime->enabled = false;
    return guide;
}

void rideHints(World& w, GameObject playerUI, GameObject bike, const char* firstRideKey,
               bool leans) {
    // On the left under the buttons there, on two lines where need be: the lean controls
    // stand at the right above the throttle, and the thumbs' controls below.
    auto& line = label(w, "RideHint", playerUI, {At::TopLeft, 8, 138, 350, 44}, "", 17);
    line.text.reserve(96);  // room for every hint: changing it never allocates
    // Keeps the hint with the most characters as the text to reserve room for. Only the controls
    // hint that suits this mode is compared, so the other mode's longer line cannot widen the
    // label. A hint added to RideHints has to join this list too.
    for (const char* hint : {RideHints::kBackOff, RideHints::kRide,
                             leans ? RideHints::kLeanControls : RideHints::kControls})
        if (std::string_view(hint).size() > line.widest.size()) line.widest = hint;
    // On an object of its own, always active: the mode's first ride is known (and kept) from
    // the level's first frame, while the hint itself waits for the controls to show.
    auto& hints = node(w, "RideHints").add<RideHints>();
    hints.bike = bike;
    hints.label = line;
    hints.firstRideKey = firstRideKey;
    hints.leans = leans;
}

void ridingControls(World& w, GameObject playerUI, bool lean) {
    struct Spec {
        const char* name;
        engine::Axis axis;
        float value;
        Place place;
        Rgb color;
        const char* icon;
    };
    // Thumb-sized: steering under the left thumb, throttle and brake under the right, the
    // lean pair above them.
    const Rgb grey{0.3f, 0.3f, 0.35f};
    // Offsets run inwards from the named corner, with gaps of 8. Brake starts at 108 because
    // Accelerate takes 8 + 92 = 100. LeanForward stands over the 112 high Accelerate, at 8 + 112 +
    // 8 = 128, and LeanBack over the 92 high Brake, at 8 + 92 + 8 = 108. Changing one control's
    // size means moving its neighbours.
    const Spec specs[] = {
        {"Accelerate",
         engine::Axis::Throttle,
         1,
         {At::BottomRight, 8, 8, 92, 112},
         {0.1f, 0.6f, 0.2f},
         "throttle"},
        {"Brake",
         engine::Axis::Brake,
         1,
         {At::BottomRight, 108, 8, 92, 92},
         {0.7f, 0.15f, 0.1f},
         "brake"},
        {"Left", engine::Axis::Steer, -1, {At::BottomLeft, 8, 8, 92, 92}, grey, "left"},
        {"Right", engine::Axis::Steer, 1, {At::BottomLeft, 108, 8, 92, 92}, grey, "right"},
        {"LeanBack",
         engine::Axis::Lean,
         -1,
         {At::BottomRight, 108, 108, 92, 60},
         grey,
         "lean_back"},
        {"LeanForward",
         engine::Axis::Lean,
         1,
         {At::BottomRight, 8, 128, 92, 60},
         grey,
         "lean_forward"},
    };
    for (const Spec& s : specs) {
        // Without lean the last two entries are skipped, and the space above throttle and brake
        // stays empty.
        if (!lean && s.axis == engine::Axis::Lean) continue;
        GameObject o = panel(w, s.name, playerUI, s.place, s.color, true, 0.7f);
        o.get<Visual>()->icon = s.icon;
        auto& control = o.add<engine::Control>();
        control.axis = s.axis;
        control.value = s.value;
    }
}

// Makes the bare bike: body, collider and Motorbike, but no models or vehicles. Those come from
// bikeModels and rideBikes, and the calls that look up the Motorbike do little or nothing on an
// object not made this way.
GameObject rideableBike(World& w, Vec3 position) {
    GameObject bike = node(w, "PlayerBike", {}, position);
    bike.setTag("Player");
    bike.add<RigidBody>().mass = 180;
    bike.add<Motorbike>();  // ridden by the player's throttle, brake, steering and lean
    // A slim chassis riding on its suspension, clear of the road while it leans; the
    // centre of mass (the box's middle) is where the wheels' springs mount.
    auto& collider = bike.add<Collider>();
    collider.size = {0.5f, 0.7f, 1.7f};
    // The box is 0.7 high around kMountHeight, so its underside is 0.35 below the mount. Moving
    // the centre also moves the centre of mass, so it has to stay equal to the height given to
    // twoWheeler in rideBikes.
    collider.center = {0, kMountHeight, 0};
    bike.add<engine::EngineNote>();  // what the engine sounds follow
    return bike;
}

// Makes one model per entry of kBikes, in the same order, because rideBikes pairs the two by
// index. All start inactive; showing the chosen one is left to others.
std::vector<GameObject> bikeModels(World& w, GameObject bike, Vec3 size) {
    std::vector<GameObject> models;
    for (size_t i = 0; i < bikes::kBikes.size(); ++i) {
        const bikes::BikeDef& def = bikes::kBikes[i];
        models.push_back(
            looks(box(w, "Bike" + std::to_string(i), bike, {0, 0.6f, 0}, size, def.colour, false),
                  def.model));
    }
    return models;
}

void rideBikes(GameObject bike, const std::vector<GameObject>& models, GameObject rider) {
    Motorbike* ride = bike.get<Motorbike>().get();
    if (!ride) return;
    ride->rider = rider;
    // Stops at the shorter of the two lists, so a missing model drops its bike and an extra model
    // is ignored. Vehicles are appended without clearing the list, so a second call for the same
    // bike would enter each of them twice.
    for (size_t i = 0; i < models.size() && i < bikes::kBikes.size(); ++i) {
        const bikes::BikeDef& def = bikes::kBikes[i];
        Vehicle v;
        v.model = models[i];
        v.speed = def.speed;
        v.handling = def.handling;
        v.grip = def.grip;
        v.brake = def.brake;
        v.wheels = layouts::twoWheeler(1.4f, 0.32f, kMountHeight, v.sag);
        ride->vehicles.push_back(v);
    }
}

// Each sound gets its own child of the bike, so the three sources travel with it and can be
// handled separately through the returned struct.
EngineSounds engineSounds(World& w, GameObject bike) {
    EngineSounds s;
    s.high = node(w, "HighSound", bike);
    audio(s.high, "engine_high");
    s.low = node(w, "LowSound", bike);
    audio(s.low, "engine_low");
    s.idle = node(w, "IdleSound", bike);
    audio(s.idle, "engine_idle");
    return s;
}

namespace {

/// How much of the bike a ghost lets through: enough to see it, never to take it for one.
constexpr float kGhostAlpha = 0.35f;

/// A copy of what `from` and its children look like, and nothing else of them.
GameObject copyLooks(World& w, GameObject from, GameObject parent) {
    // Copies the local transform under the copied parent, so nested parts keep their arrangement
    // wherever the new root stands. Colliders, bodies and scripts are left out, so the copy cannot
    // be hit and runs nothing.
    GameObject o = w.createObject(from.name(), parent, from.activeSelf());
    o.setLocalPosition(from.localPosition());
    o.setLocalRotation(from.localRotation());
    o.setLocalScale(from.localScale());
    if (const Visual* v = w.partOf<Visual>(from)) {
        auto& looks = o.add<Visual>();
        looks.shape = v->shape;
        looks.size = v->size;
        looks.model = v->model;
        // Stops before the fourth component: the alpha is the ghost's own, so parts that were
        // opaque become see-through as well.
        for (int i = 0; i < 3; ++i) looks.color[i] = v->color[i];
        looks.color[3] = kGhostAlpha;
    }
    // Children go under the new object, not under `parent`, which rebuilds the same tree. Each
    // keeps its own active flag, so parts hidden on the source stay hidden on the copy.
    for (GameObject child : from.children()) copyLooks(w, child, o);
    return o;
}

}  // namespace

// Copies the models found in the Motorbike's vehicles, so it must run after rideBikes; before that
// the list is empty and the ghost has no models. The Ghost component sits on a separate object
// because the `Ghost` object with the looks starts inactive.
void ghost(World& w, GameObject bike, GameObject hud) {
    const Motorbike* ride = bike.get<Motorbike>().get();
    GameObject looks = node(w, "Ghost", {}, bike.position(), false);
    looks.setTag("Ghost");
    auto& g = w.createObject("GhostRider").add<Ghost>();
    g.looks = looks;
    if (ride)
        for (const Vehicle& v : ride->vehicles) {
            GameObject copy = copyLooks(w, v.model, looks);
            // The source's flag was copied along, so it is overridden here to start every model
            // hidden. They are pushed in vehicle order, so an index into the vehicles also picks
            // the ghost's model.
            copy.setActive(false);
            g.models.push_back(copy);
        }
    // Under the guidance's distance, right of its arrow, clear of the timer and the hints.
    auto& delta = label(w, "GhostDelta", hud, {At::Top, 20, 88, 110, 36}, "", 22);
    delta.gameObject().setActive(false);
    g.delta = delta;
}

void bind(Button& button, Behaviour& target, std::string op, std::vector<Arg> args) {
    // Keeps the target's serial and the operation's name, not a pointer. Entries add up: the HUD's
    // Resume button holds "timeresume" from its creation and then "Hide" from a second bind.
    button.onClick.push_back({target.serial(), std::move(op), std::move(args)});
}

void bind(Slider& slider, Behaviour& target, std::string op) {
    slider.onValueChanged.push_back({target.serial(), std::move(op), {}});
}

// Adds recovery spots from a towards b, each facing along the line. The length is measured on the
// ground plane, so step is a horizontal distance, while the height still runs evenly from a to b.
// Spots are appended, so several stretches can share one list.
void spotsAlong(std::vector<RecoverySpot>& out, Vec3 a, Vec3 b, float step, bool bothWays,
                GameObject level) {
    Vec3 d = b - a;
    float length = std::sqrt(d.x * d.x + d.z * d.z);
    // A stretch with no horizontal length, even a vertical one, has no heading and would divide by
    // zero below, so it adds nothing. A step of zero or less is refused for the same reason.
    if (length <= 0 || step <= 0) return;
    float heading = headingOf(d);
    // With length 10 and step 3 this gives n = 3 and spots at 0, 3, 6 and 9, so b itself gets one
    // only when the step divides the length. The small addition keeps that last spot when rounding
    // turns an exact 3 into 2.9999.
    int n = int(std::floor(length / step + 1e-3f));
    for (int i = 0; i <= n; ++i) {
        Vec3 at = a + d * (float(i) * step / length);
        out.push_back({at, heading, level});
        // The second spot stands at the same point facing back, for roads ridden both ways. The
        // heading is not wrapped, so it can exceed 360.
        if (bothWays) out.push_back({at, heading + 180, level});
    }
}

// Removes the spots inside a trigger volume or within `margin` of its sides. It looks at the
// volumes in the world at the time of the call, so those created later are not considered.
void dropSpotsInVolumes(World& w, std::vector<RecoverySpot>& spots, float margin) {
    std::vector<const Collider*> volumes;
    for (const Collider* c : w.componentsOfType<Collider>())
        if (c->isTrigger) volumes.push_back(c);
    auto inside = [&](Vec3 p) {
        for (const Collider* c : volumes) {
            GameObject o = c->gameObject();
            // Turns the point into the volume's own axes, so a rotated box is tested as exactly as
            // a straight one. The centre is subtracted after the rotation because it is given in
            // those axes. With size.x 4 and margin 2.5 the point is inside up to 4.5 from the
            // centre. The object's scale plays no part.
            Vec3 local = o.rotation().conjugate().rotate(p - o.position()) - c->center;
            if (std::abs(local.x) <= c->size.x / 2 + margin &&
                std::abs(local.y) <= c->size.y / 2 + margin &&
                std::abs(local.z) <= c->size.z / 2 + margin)
                return true;
        }
        return false;
    };
    spots.erase(std::remove_if(spots.begin(), spots.end(),
                               [&](const RecoverySpot& s) {
                                   // Tests a point 1 above the spot, so the vertical reach shifts:
                                   // for a volume 3 high centred at 0 with margin 2.5, spots from
                                   // -5 to 3 are dropped.
                                   return inside(s.position + Vec3{0, 1, 0});
                               }),
                spots.end());
}

// Takes the net by value so its lists can be filtered and moved into the Motorbike. Call it once
// the level's volumes exist, since the filter runs only here. The new spots and panels replace
// earlier ones, and without a Motorbike nothing happens.
void rescueNet(World& w, GameObject bike, RescueNet net) {
    Motorbike* ride = bike.get<Motorbike>().get();
    if (!ride) return;
    dropSpotsInVolumes(w, net.spots, 2.5f);
    ride->spots = std::move(net.spots);
    ride->floor = net.floor;
    ride->areaMin = net.areaMin;
    ride->areaMax = net.areaMax;
    ride->endPanels = std::move(net.endPanels);
    ride->flash = net.flash;
}

}  // namespace kit
