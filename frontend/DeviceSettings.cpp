/*
 * Reads and flips three stored on/off choices; each toggle writes its new value to the key-value
 * store first and then calls apply, which reads the store again and brings the runtime and any
 * captions into line.
 */
#include "frontend/DeviceSettings.h"

#include "platform/Handles.h"
#include "platform/KeyValueStore.h"

void DeviceSettings::start() {
    apply();
}

bool DeviceSettings::tiltSteering() const {
    return runtime().store().getInt(kTiltKey, 0) != 0;
}

bool DeviceSettings::vibration() const {
    return runtime().store().getInt(kVibrationKey, 1) != 0;
}

bool DeviceSettings::ghosts() const {
    return runtime().store().getInt(kGhostsKey, 1) != 0;
}

// Apply passes only tilt and vibration to the runtime; the ghost choice goes no further than the
// store and its caption.
void DeviceSettings::ToggleGhosts() {
    runtime().store().setInt(kGhostsKey, ghosts() ? 0 : 1);
    apply();
}

void DeviceSettings::ToggleTilt() {
    runtime().store().setInt(kTiltKey, tiltSteering() ? 0 : 1);
    apply();
}

void DeviceSettings::ToggleVibration() {
    // Taken before the write, since vibration() reads the store and would give the new value
    // afterwards.
    const bool on = !vibration();
    runtime().store().setInt(kVibrationKey, on ? 1 : 0);
    apply();
    // Comes after apply, so the runtime has vibration switched on by the time of the trial buzz.
    if (on) runtime().vibrate(kTryVibration);
}

void DeviceSettings::apply() {
    const bool tilt = tiltSteering(), buzz = vibration();
    runtime().setTiltSteering(tilt);
    runtime().setVibrationOn(buzz);
    // The captions are optional: only the settings panel's copy shows its state.
    if (tiltText.exists()) tiltText->text = tilt ? "TILT STEERING: ON" : "TILT STEERING: OFF";
    if (vibrationText.exists()) vibrationText->text = buzz ? "VIBRATION: ON" : "VIBRATION: OFF";
    if (ghostsText.exists()) ghostsText->text = ghosts() ? "GHOST: ON" : "GHOST: OFF";
}

void DeviceSettings::reflect(engine::Reflector& r) {
    r.field("tiltText", tiltText);
    r.field("vibrationText", vibrationText);
    r.field("ghostsText", ghostsText);
    r.op("ToggleTilt", &DeviceSettings::ToggleTilt);
    r.op("ToggleVibration", &DeviceSettings::ToggleVibration);
    r.op("ToggleGhosts", &DeviceSettings::ToggleGhosts);
}
