#pragma once
#include <string>

namespace engine {

/// Open an address, quit, internet reachability, a buzz of the device's vibration motor.
class AppServices {
public:
    virtual ~AppServices() = default;
    virtual void openUrl(const std::string& address) = 0;
    virtual void quit() = 0;
    virtual bool internetReachable() const = 0;
    /// Runs the vibration motor for about `milliseconds`, where the device has one.
    virtual void vibrate(int milliseconds) = 0;
    /// Whether the device can hand a ride on to someone else (a link on the clipboard or
    /// the share sheet of a phone's browser), and handing one on: `ride` is the ride file.
    virtual bool canShare() const { return false; }
    virtual void share(const std::string& ride) { (void)ride; }
};

}  // namespace engine
