#pragma once

namespace client {

/// How far a phone is turned like a steering wheel, in degrees, right positive: the lean of
/// the screen's horizontal edge from level, whether the phone lies flat or is held up. From
/// a device orientation reading (`beta` about the device's x axis, `gamma` about its y axis,
/// in degrees, as the browser reports them) and the angle the picture is turned from the
/// device's natural orientation (0, 90, 180 or 270, counter-clockwise).
float steeringTilt(float beta, float gamma, int screenAngle);

/// Which way a tilt holds the steering: -1 left, 0 neither, 1 right. Past kOn degrees it takes
/// a side and keeps it until the tilt comes back under kOff, so a hand that trembles about the
/// threshold does not flick the controls on and off.
class TiltSteer {
public:
    static constexpr float kOn = 12;
    static constexpr float kOff = 6;

    /// The side for a new reading.
    int update(float degrees);
    int side() const { return side_; }
    void reset() { side_ = 0; }

private:
    int side_ = 0;
};

}  // namespace client
