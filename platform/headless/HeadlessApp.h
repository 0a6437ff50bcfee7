#pragma once
#include <functional>
#include <string>

#include "platform/AppServices.h"
#include "platform/Trace.h"

namespace engine {

/// App services without a device: opened addresses, quit requests and vibrations become
/// trace lines, and reachability is whatever the owner says. A client with a vibration
/// motor to run (a phone's browser) takes the vibrations through `onVibrate`, and one that
/// can hand a ride on the shared rides through `onShare`.
class HeadlessApp final : public AppServices {
public:
    HeadlessApp(Trace& trace, const bool& online) : trace_(trace), online_(online) {}
    void openUrl(const std::string& address) override { trace_.line("url " + address); }
    void quit() override {
        quitRequested_ = true;
        trace_.line("quit");
    }
    bool internetReachable() const override { return online_; }
    void vibrate(int milliseconds) override {
        trace_.line("vibrate " + std::to_string(milliseconds));
        if (onVibrate) onVibrate(milliseconds);
    }
    std::function<void(int)> onVibrate;
    /// A ride handed on becomes a trace line with its size; a client that can hand it on
    /// (the browser's page) takes it through `onShare`, and only then can the game share.
    bool canShare() const override { return bool(onShare); }
    void share(const std::string& ride) override {
        trace_.line("share " + std::to_string(ride.size()) + " bytes");
        if (onShare) onShare(ride);
    }
    std::function<void(const std::string&)> onShare;
    bool quitRequested() const { return quitRequested_; }

private:
    Trace& trace_;
    const bool& online_;
    bool quitRequested_ = false;
};

}  // namespace engine
