#include "guide/RideHints.h"

#include <cmath>

#include "platform/Handles.h"
#include "platform/KeyValueStore.h"
#include "riding/Motorbike.h"

void RideHints::update() {
    engine::TextLabel* shown = label.get();
    const Motorbike* ride = bike.exists() ? bike.get<Motorbike>().get() : nullptr;
    const engine::RigidBody* body = bike.exists() ? bike.get<engine::RigidBody>().get() : nullptr;
    if (!shown || !ride) return;
    float dt = deltaTime();
    // The first ride of the mode: the controls, once.
    if (firstRide_ < 0) {
        engine::KeyValueStore& store = runtime().store();
        bool first = !firstRideKey.empty() && store.getInt(firstRideKey, 0) == 0;
        firstRide_ = first ? kFirstRideFor : 0;
        if (first) store.setInt(firstRideKey, 1);
    }
    // Nothing is said, and nothing counts, while the controls are hidden or once the level
    // is over (its end panel shows).
    if (!shown->gameObject().activeInHierarchy() || ride->levelEnded()) {
        if (!shown->text.empty()) shown->text.clear();
        pressed_ = idle_ = 0;
        return;
    }
    firstRide_ = std::fmax(0.0f, firstRide_ - dt);

    bool held = body && body->isKinematic;  // a stage holds the bike: nothing to say
    bool standing = std::abs(ride->speed) < 0.5f && !ride->crashed && !held;
    pressed_ = standing && ride->grounded && ride->throttle > 0 ? pressed_ + dt : 0;
    bool nothingHeld = ride->throttle == 0 && ride->brake == 0 && ride->steer == 0;
    idle_ = standing && nothingHeld ? idle_ + dt : 0;

    const char* text = "";
    if (pressed_ >= kPressedAfter)
        text = kBackOff;
    else if (firstRide_ > 0)
        text = leans ? kLeanControls : kControls;
    else if (idle_ >= kIdleAfter)
        text = kRide;
    if (shown->text != text) shown->text = text;
}

void RideHints::reflect(engine::Reflector& r) {
    r.field("bike", bike);
    r.field("label", label);
    r.field("firstRideKey", firstRideKey);
    r.field("leans", leans);
}
