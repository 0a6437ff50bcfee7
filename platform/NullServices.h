#pragma once
#include <string>

#include "platform/AdSdk.h"
#include "platform/AppServices.h"

namespace engine {

/// Services that are not plugged in behave as an empty, offline platform: no ads, no
/// internet, addresses, quitting and vibrations go nowhere.
class NullApp final : public AppServices {
public:
    void openUrl(const std::string&) override {}
    void quit() override {}
    bool internetReachable() const override { return false; }
    void vibrate(int) override {}
};

class NullAds final : public AdSdk {
public:
    void addInitializedHandler(SdkInitializedHandler) override {}
    void setSdkKey(std::string) override {}
    void setUserId(std::string) override {}
    void initialize() override {}
    void subscribe(AdFormat, AdEvent, AdEventHandler) override {}
    void load(AdFormat, const std::string&) override {}
    bool isReady(AdFormat, const std::string&) override { return false; }
    void show(AdFormat, const std::string&) override {}
    void createView(AdFormat, const std::string&, AdViewPosition) override {}
    void showView(AdFormat, const std::string&) override {}
    void hideView(AdFormat, const std::string&) override {}
    void deliverDueEvents() override {}
};

}  // namespace engine
