#pragma once
#include "platform/AppServices.h"
#include "platform/Trace.h"

namespace engine {

/// App services without a device: opened addresses and quit requests become trace lines,
/// and reachability is whatever the owner says.
class HeadlessApp final : public AppServices {
public:
    HeadlessApp(Trace& trace, const bool& online) : trace_(trace), online_(online) {}
    void openUrl(const std::string& address) override { trace_.line("url " + address); }
    void quit() override {
        quitRequested_ = true;
        trace_.line("quit");
    }
    bool internetReachable() const override { return online_; }
    bool quitRequested() const { return quitRequested_; }

private:
    Trace& trace_;
    const bool& online_;
    bool quitRequested_ = false;
};

}  // namespace engine
