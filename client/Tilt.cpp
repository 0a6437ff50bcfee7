#include "client/Tilt.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace client {

float steeringTilt(float beta, float gamma, int screenAngle) {
    const float b = engine::radians(beta), g = engine::radians(gamma);
    // Up in the device's own axes (x to its right, y to its top, z out of the screen), from
    // the rotation the reading stands for (about z, then x by beta, then y by gamma).
    const float upX = -std::cos(b) * std::sin(g), upY = std::sin(b);
    // The screen's right edge in the device's axes: the picture turned counter-clockwise by
    // the screen angle has the device's bottom on the right at 90 and its top at 270.
    float rightward = upX;  // up along the screen's right
    switch (((screenAngle % 360) + 360) % 360) {
        case 90:
            rightward = -upY;
            break;
        case 180:
            rightward = -upX;
            break;
        case 270:
            rightward = upY;
            break;
        default:
            break;
    }
    // The right edge raised is a wheel turned to the left.
    return -engine::degrees(std::asin(std::clamp(rightward, -1.0f, 1.0f)));
}

int TiltSteer::update(float degrees) {
    if (!std::isfinite(degrees)) return side_ = 0;
    if (side_ != 0 && degrees * float(side_) < kOff) side_ = 0;
    if (side_ == 0 && std::abs(degrees) >= kOn) side_ = degrees > 0 ? 1 : -1;
    return side_;
}

}  // namespace client
