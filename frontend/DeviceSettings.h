#pragma once
#include "platform/Behaviour.h"

/// The phone's habits the player chooses in the main menu's settings panel, each kept under a
/// key of its own beside the music volume: tilt steering (off until chosen), vibration on
/// a crash and at a finish, and the ghost of the best ride (both on until turned off). They reach
/// the engine as the behaviour starts and on every toggle. The launch objects carry one, so a game
/// started in any scene rides with the stored choice; the settings panel carries the one with the
/// toggles.
class DeviceSettings : public engine::Behaviour {
    PILLION_BEHAVIOUR(DeviceSettings)
public:
    static constexpr const char* kTiltKey = "tiltSteering";
    static constexpr const char* kVibrationKey = "vibration";
    /// The ghost of the kept best ride in stunt courses and races (on until turned off).
    static constexpr const char* kGhostsKey = "ghosts";
    /// How long the device buzzes when vibration is turned on, so the player feels it works.
    static constexpr int kTryVibration = 60;

    /// The toggles' captions; the launch object's copy has none.
    engine::Ref<engine::TextLabel> tiltText;
    engine::Ref<engine::TextLabel> vibrationText;
    engine::Ref<engine::TextLabel> ghostsText;

    void start() override;
    void reflect(engine::Reflector& r) override;

    void ToggleTilt();
    void ToggleVibration();
    void ToggleGhosts();

    /// The stored choices, with their defaults when absent.
    bool tiltSteering() const;
    bool vibration() const;
    bool ghosts() const;

private:
    void apply();
};
