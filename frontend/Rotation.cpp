/*
 * Turns objects in three ways: a steady spin, a fixed step while a pressed area is dragged, and a
 * camera orbit driven by drags. The first two work per frame and add to the current rotation. The
 * orbit keeps its own angles, read once at start, and writes them back whole on each physics step
 * with a moving finger.
 */
#include "frontend/Rotation.h"

#include "platform/Handles.h"

TouchRecord TouchRecord::of(const engine::Touch& touch) {
    TouchRecord r;
    r.fingerId = touch.fingerId;
    r.position = {touch.position.x, touch.position.y};
    r.deltaPosition = {touch.deltaPosition.x, touch.deltaPosition.y};
    r.phase = int(touch.phase);
    return r;
}

// ---- PlayerRotation ----

void PlayerRotation::update() {
    // Speed 2 gives 180 degrees per second, so a frame of 0.02 s turns the object 3.6 degrees.
    gameObject().rotate(engine::Vec3::up(), Speed * 90 * deltaTime());
}

// ---- RotatePlayer ----

void RotatePlayer::update() {
    const engine::Input& input = runtime().input();
    if (!pressed || input.touchCount() == 0) return;
    const engine::Touch& first = input.getTouch(0);
    // Recorded before the phase test, so the field also follows a finger that rests or lifts while
    // the area is pressed.
    touch = TouchRecord::of(first);
    if (first.phase != engine::TouchPhase::Moved) return;
    // A fixed step per frame: the length of the movement does not matter, only its side.
    if (first.deltaPosition.x > 0) player.rotate(engine::Vec3::up(), kStepDegrees);
    // A purely vertical movement has x equal to 0, passes neither test and turns nothing.
    if (first.deltaPosition.x < 0) player.rotate(engine::Vec3::up(), -kStepDegrees);
}

void RotatePlayer::reflect(engine::Reflector& r) {
    r.field("touch", touch);
    r.field("player", player);
    r.field("pressed", pressed);
}

// ---- Rotator ----

void Rotator::start() {
    // Starting from the camera's own angles keeps the first drag from making it jump.
    engine::Vec3 angles = cam.gameObject().eulerAngles();
    rotX = angles.x;
    rotY = angles.y;
}

void Rotator::fixedUpdate() {
    const engine::Input& input = runtime().input();
    for (int i = 0; i < input.touchCount(); ++i) {
        const engine::Touch& t = input.getTouch(i);
        switch (t.phase) {
            case engine::TouchPhase::Began:
                initTouch = TouchRecord::of(t);
                break;
            case engine::TouchPhase::Moved: {
                // Measured from where the drag began, not from the previous step.
                float dx = initTouch.position.x - t.position.x;
                float dy = initTouch.position.y - t.position.y;
                // With a physics step of 0.02 s and the default fields, step is 0.02 * 0.5 * -1 =
                // -0.01. A finger 100 pixels right of its start gives dx = -100, so rotX falls by
                // 1 degree, and does so again on each step that still reports movement.
                float step = fixedDeltaTime() * rotspeed * dir;
                rotX -= dx * step;
                rotY += dy * step;
                cam.gameObject().setEulerAngles({rotX, rotY, 0});
                break;
            }
            case engine::TouchPhase::Ended:
                initTouch = TouchRecord{};
                break;
            case engine::TouchPhase::Stationary:
            case engine::TouchPhase::Canceled:
                break;
        }
    }
}

void Rotator::reflect(engine::Reflector& r) {
    r.field("initTouch", initTouch);
    r.field("cam", cam);
    r.field("rotX", rotX);
    r.field("rotY", rotY);
    r.field("rotspeed", rotspeed);
    r.field("dir", dir);
}
