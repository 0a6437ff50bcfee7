#pragma once
#include <string>

#include "platform/Behaviour.h"

/// The ad-unit identifiers and the SDK's start-up settings. Placeholders until the scene
/// (or the settings file) gives the real ones.
class Ids : public engine::Behaviour {
    PILLION_BEHAVIOUR(Ids)
public:
    std::string AppOpen_adUnitId = "YOUR_AppOpen_AD_UNIT_ID";
    std::string Banner_adUnitId = "YOUR_BANNER_AD_UNIT_ID";
    std::string Intertial_adUnitId = "YOUR_INT_AD_UNIT_ID";
    std::string Mrec_adUnitId = "YOUR_MREC_AD_UNIT_ID";
    std::string Rewarded_adUnitId = "YOUR_REWADED_AD_UNIT_ID";
    /// Secret: handed to the SDK and never logged or shown.
    std::string Ads_SDKKey;
    std::string Ads_UserId;

    void reflect(engine::Reflector& r) override {
        r.field("AppOpen_adUnitId", AppOpen_adUnitId);
        r.field("Banner_adUnitId", Banner_adUnitId);
        r.field("Intertial_adUnitId", Intertial_adUnitId);
        r.field("Mrec_adUnitId", Mrec_adUnitId);
        r.field("Rewarded_adUnitId", Rewarded_adUnitId);
        r.field("Ads_SDKKey", Ads_SDKKey);
        r.field("Ads_UserId", Ads_UserId);
    }
};
