#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Component.h"

/// A line of help over the riding screen for a player who does not know how to go on: held
/// against something with the throttle on ("Let go, then press BRAKE to back off"), standing
/// still with nothing held, and on the first ride of a mode, which controls do what. It
/// never pauses the game and stands clear of the controls; it speaks only while its label
/// shows (with the riding controls).
class RideHints final : public engine::Behaviour {
    PILLION_BEHAVIOUR(RideHints)
public:
    /// The ridden bike (its Motorbike says what the controls ask and how it goes).
    engine::GameObject bike;
    engine::Ref<engine::TextLabel> label;
    /// The store key that remembers the mode's first ride has shown its controls hint.
    std::string firstRideKey;
    /// The mode's riding controls include the lean ones (a stunt course's).
    bool leans = false;

    static constexpr float kPressedAfter = 2;  ///< seconds against something, throttle on
    static constexpr float kIdleAfter = 4;     ///< seconds standing with nothing held
    static constexpr float kFirstRideFor = 7;  ///< seconds the controls hint shows

    static constexpr const char* kBackOff = "Let go, then press BRAKE to back off";
    static constexpr const char* kRide = "Hold the green arrow to ride";
    static constexpr const char* kControls = "Right thumb: ride and BRAKE. Left thumb: steer.";
    static constexpr const char* kLeanControls =
        "Right thumb: ride and BRAKE. Left thumb: steer. Arrows above: lean in the air.";

    void update() override;
    void reflect(engine::Reflector& r) override;

private:
    float pressed_ = 0;
    float idle_ = 0;
    float firstRide_ = -1;  // seconds left of the controls hint; -1 before it is decided
};
