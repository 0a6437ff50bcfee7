#pragma once
#include <string>

#include "platform/Behaviour.h"

/// The ad-unit identifiers and the SDK's start-up settings, by the names scenes and settings
/// files use: the one list of them. Placeholders until the scene (or the settings file)
/// gives the real ones.
struct IdsRecord {
    std::string AppOpen_adUnitId = "YOUR_AppOpen_AD_UNIT_ID";
    std::string Banner_adUnitId = "YOUR_BANNER_AD_UNIT_ID";
    std::string Intertial_adUnitId = "YOUR_INT_AD_UNIT_ID";
    std::string Mrec_adUnitId = "YOUR_MREC_AD_UNIT_ID";
    std::string Rewarded_adUnitId = "YOUR_REWADED_AD_UNIT_ID";
    /// Secret: handed to the SDK and never logged or shown.
    std::string Ads_SDKKey;
    std::string Ads_UserId;

    void reflect(engine::Reflector& r) {
        r.field("AppOpen_adUnitId", AppOpen_adUnitId);
        r.field("Banner_adUnitId", Banner_adUnitId);
        r.field("Intertial_adUnitId", Intertial_adUnitId);
        r.field("Mrec_adUnitId", Mrec_adUnitId);
        r.field("Rewarded_adUnitId", Rewarded_adUnitId);
        r.field("Ads_SDKKey", Ads_SDKKey);
        r.field("Ads_UserId", Ads_UserId);
    }
};

/// The ad service's settings on a scene object.
class Ids : public engine::Behaviour, public IdsRecord {
    PILLION_BEHAVIOUR(Ids)
public:
    void reflect(engine::Reflector& r) override { IdsRecord::reflect(r); }
};
